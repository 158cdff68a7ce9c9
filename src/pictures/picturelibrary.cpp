#include "pictures/picturelibrary.h"

#include "core/programfolder.h"
#include "patterncore/datasource.h"
#include "patterncore/patternerrors.h"
#include "patterncore/patternschema.h"
#include "pictures/filechooser.h"
#include "winsvc/messagebox.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace vantoro {

namespace {

const QString kAllFiles = QStringLiteral("*.*");

QString withSeparator(const QString &folder)
{
    return QDir::toNativeSeparators(folder) + QDir::separator();
}

using patternerror::Failure;

// The picture library's own failures: file and picture errors, numbered as
// the messages show them ("Error# 53  File not found").
enum PictureErrorNumber : int {
    FileNotFoundNumber = 53,
    FileAccessNumber = 75,
    NoPictureListNumber = 91,
    InvalidPictureNumber = 481,
};
const Failure FileNotFound{FileNotFoundNumber, QStringLiteral("File not found")};
const Failure InvalidPicture{
    InvalidPictureNumber, QStringLiteral("Invalid picture: the file is not a bmp, jpg, gif or png picture")};
const Failure NoPictureList{NoPictureListNumber, QStringLiteral("No picture list")};

} // namespace

PictureLibrary::PictureLibrary(Parts parts, QObject *parent) : QObject(parent), m_parts(std::move(parts)) {}

QString PictureLibrary::filter()
{
    // PNG pictures are offered with the others: the picture boxes show them too.
    return QStringLiteral("Picture Files (bmp,jpg,gif) (*.bmp *.jpeg *.jpg *.gif *.png);;"
                          "Bitmap files (*.bmp);;"
                          "JPEG Files (*.jpg, *.jpeg) (*.jpg *.jpeg);;"
                          "GIF Files     (*.gif) (*.gif);;"
                          "All Files (*.*) (*)");
}

void PictureLibrary::loadPictureClicked()
{
    // Whatever the user typed into the grid belongs to the row they see.
    if (m_parts.commitGridEdit)
        m_parts.commitGridEdit();

    if (m_pictureFolder.isEmpty())
        m_pictureFolder = withSeparator(ProgramFolder::file(QStringLiteral("Pictures"))) + kAllFiles;

    filechooser::Request req;
    req.title = QStringLiteral("Select Picture File");
    req.fileName = m_pictureFolder;
    req.filter = filter();
    req.defaultSuffix = QStringLiteral("BMP");
    m_pictureFile = filechooser::open(m_parts.window, req);

    const bool chosen = !m_pictureFile.endsWith(kAllFiles);
    if (chosen) {
        const QFileInfo info(m_pictureFile);
        if (!info.exists()) {
            msgbox::show(
                m_parts.window,
                QStringLiteral("Error# %1  %2").arg(FileNotFound.number).arg(FileNotFound.description),
                QStringLiteral("Error: sscmdLoadPic"), msgbox::Icon::Exclamation);
            return;
        }
        m_pictureFolder = withSeparator(info.absolutePath()) + kAllFiles;
    }

    DataSource *pictureList = m_parts.pictureList;
    bool ok = false;
    // Whether there is a picture, without reading a large one from the file.
    const bool hasPicture = pictureList && !pictureList->fieldIsNull(schema::pictures::Picture, &ok);
    if (!ok) {
        const Failure e = pictureList ? pictureList->lastError() : NoPictureList;
        msgbox::show(m_parts.window, e.message());
        return;
    }

    if (!chosen) {
        if (!hasPicture)
            return;
        const auto answer = msgbox::show(m_parts.window, QStringLiteral("Delete Current Project Picture?"),
                                         QStringLiteral("Delete Project Picture"), msgbox::Icon::Critical,
                                         msgbox::Buttons::YesNo, true);
        if (answer == msgbox::Answer::Yes) {
            pictureList->edit();
            pictureList->setField(schema::pictures::Picture, QVariant(QMetaType::fromType<QByteArray>()));
            if (!pictureList->update())
                msgbox::show(m_parts.window, pictureList->lastError().message());
        }
        stopCalling();
        return;
    }

    if (hasPicture) {
        const auto answer = msgbox::show(m_parts.window, QStringLiteral("Replace Existing Project Picture?"),
                                         QStringLiteral("Replace Existing Picture?"), msgbox::Icon::Critical,
                                         msgbox::Buttons::YesNo, true);
        if (answer != msgbox::Answer::Yes)
            return;
    }
    savePicture(m_pictureFile);
    stopCalling();
}

void PictureLibrary::stopCalling()
{
    // Calling stops as Stop stops it, and the calling tick runs on: the next
    // Start/Stop calls again. (Stopping the tick itself left a started
    // schedule waiting on its first call for ever, with nothing said.)
    if (m_parts.stopCalling)
        m_parts.stopCalling();
}

void PictureLibrary::savePicture(const QString &fileName)
{
    const QString title = QStringLiteral("Error: DBSave_Image");
    auto report = [&](const Failure &e) { msgbox::show(m_parts.window, e.message(), title); };

    // Read the file once; the picture box and the database get the same bytes.
    QFile file(fileName);
    QVariant bytes(QMetaType::fromType<QByteArray>()); // null unless the file is read
    if (!file.exists()) {
        report(FileNotFound); // showing it fails
        report(FileNotFound); // and so does reading it
    } else if (!file.open(QIODevice::ReadOnly)) {
        const Failure e{FileAccessNumber, QStringLiteral("Path/File access error: ") + file.errorString()};
        report(e);
        report(e);
    } else {
        const QByteArray data = file.readAll();
        bytes = data;
        QBuffer probe;
        probe.setData(data);
        QImageReader reader(&probe);
        if (reader.canRead()) {
            if (m_parts.showPicture)
                m_parts.showPicture(data);
        } else {
            if (m_parts.showPicture)
                m_parts.showPicture(QByteArray());
            report(InvalidPicture); // the bytes are stored all the same
        }
    }

    DataSource *pictureList = m_parts.pictureList;
    if (!pictureList) {
        report(NoPictureList);
        return;
    }
    if (!pictureList->edit())
        report(pictureList->lastError());
    if (!pictureList->setField(schema::pictures::Picture, bytes))
        report(pictureList->lastError());
    if (!pictureList->update())
        report(pictureList->lastError());
}

} // namespace vantoro
