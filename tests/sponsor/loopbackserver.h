#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

namespace vantoro::test {

/// A tiny web server on 127.0.0.1 that answers every page request with a
/// small page and remembers the paths asked for. While `hold` is set, answers
/// wait until release().
class LoopbackServer : public QObject
{
    Q_OBJECT

public:
    LoopbackServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, &LoopbackServer::accept);
    }

    /// The site address to hand to the sponsor window.
    QString site() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    /// Paths requested so far, favicon requests left out.
    QStringList requests;
    /// Keep answers back until release().
    bool hold = false;

    /// Answers every request held back.
    void release()
    {
        hold = false;
        const auto waiting = m_waiting;
        m_waiting.clear();
        for (const auto &socket : waiting)
            if (socket)
                answer(socket, m_paths.value(socket));
    }

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // A later connection may get the same address: forget this one.
            connect(socket, &QObject::destroyed, this, [this, socket] {
                m_buffers.remove(socket);
                m_paths.remove(socket);
            });
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        }
    }

    void read(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n") || m_paths.contains(socket))
            return;
        const QList<QByteArray> first = buffer.left(buffer.indexOf("\r\n")).split(' ');
        const QString path = first.size() > 1 ? QString::fromLatin1(first[1]) : QString();
        m_paths.insert(socket, path);
        if (!path.endsWith(QLatin1String("favicon.ico")))
            requests.append(path);
        if (hold)
            m_waiting.append(socket);
        else
            answer(socket, path);
    }

    void answer(QTcpSocket *socket, const QString &path)
    {
        const bool found = path.contains(QLatin1String("/vantoro_advert/vantoro"));
        const QByteArray body =
            found ? QByteArray("<!DOCTYPE html><html><body style=\"background:#fff\"><h1>Sponsor page ") +
                        path.toUtf8() + "</h1></body></html>"
                  : QByteArray("not found");
        QByteArray response = found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n";
        response +=
            "Content-Type: text/html; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size()) +
            "\r\nConnection: close\r\n\r\n" + body;
        socket->write(response);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QHash<QTcpSocket *, QString> m_paths;
    QList<QPointer<QTcpSocket>> m_waiting;
};

} // namespace vantoro::test
