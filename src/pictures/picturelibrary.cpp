#include "picturelibrary.h"

#include "datasource.h"
#include "filechooser.h"
#include "messagebox.h"
#include "programfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QBuffer>
#include <QTimer>

namespace vantoro {

namespace {

const QString kAllFiles = QStringLiteral("*.*");

QString withSeparator(const QString &folder)
{
    return QDir::toNativeSeparators(folder) + QDir::separator();
}

/// A failure of a step: its number and description.
struct StepError {
    int number;
    QString description;
    QString message() const { return QString::number(number) + QStringLiteral(" - ") + description; }
};

const StepError kFileNotFound{53, QStringLiteral("File not found")};
const StepError kInvalidPicture{481, QStringLiteral("Invalid picture: the file is not a bmp, jpg, gif or png picture")};

StepError fromDataSource(const DataSource &ds)
{
    const auto f = ds.lastError();
    return {f.number, f.description};
}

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

    if (PicturePath.isEmpty())
        PicturePath = withSeparator(ProgramFolder::file(QStringLiteral("Pictures"))) + kAllFiles;

    filechooser::Request req;
    req.title = QStringLiteral("Select Picture File");
    req.fileName = PicturePath;
    req.filter = filter();
    req.defaultSuffix = QStringLiteral("BMP");
    PictureFile = filechooser::open(m_parts.window, req);

    const bool chosen = !PictureFile.endsWith(kAllFiles);
    if (chosen) {
        const QFileInfo info(PictureFile);
        if (!info.exists()) {
            msgbox::show(m_parts.window,
                         QStringLiteral("Error# %1  %2").arg(kFileNotFound.number).arg(kFileNotFound.description),
                         QStringLiteral("Error: sscmdLoadPic"), msgbox::Icon::Exclamation);
            return;
        }
        PicturePath = withSeparator(info.absolutePath()) + kAllFiles;
    }

    DataSource *data2 = m_parts.data2;
    bool ok = false;
    const QVariant current = data2 ? data2->field(QStringLiteral("Picture"), &ok) : QVariant();
    if (!ok) {
        const StepError e = data2 ? fromDataSource(*data2) : StepError{91, QStringLiteral("No picture list")};
        msgbox::show(m_parts.window, e.message());
        return;
    }
    const bool hasPicture = !current.isNull();

    if (!chosen) {
        if (!hasPicture)
            return;
        const auto answer = msgbox::show(m_parts.window, QStringLiteral("Delete Current Project Picture?"),
                                         QStringLiteral("Delete Project Picture"), msgbox::Icon::Critical,
                                         msgbox::Buttons::YesNo, true);
        if (answer == msgbox::Answer::Yes) {
            data2->edit();
            data2->setField(QStringLiteral("Picture"), QVariant(QMetaType::fromType<QByteArray>()));
            if (!data2->update())
                msgbox::show(m_parts.window, fromDataSource(*data2).message());
        }
        if (m_parts.callingTimer)
            m_parts.callingTimer->stop();
        return;
    }

    if (hasPicture) {
        const auto answer = msgbox::show(m_parts.window, QStringLiteral("Replace Existing Project Picture?"),
                                         QStringLiteral("Replace Existing Picture?"), msgbox::Icon::Critical,
                                         msgbox::Buttons::YesNo, true);
        if (answer != msgbox::Answer::Yes)
            return;
    }
    DBSave_Image(PictureFile);
    if (m_parts.callingTimer)
        m_parts.callingTimer->stop();
}

void PictureLibrary::DBSave_Image(const QString &fileName)
{
    const QString title = QStringLiteral("Error: DBSave_Image");
    auto report = [&](const StepError &e) { msgbox::show(m_parts.window, e.message(), title); };

    // Read the file once; the picture box and the database get the same bytes.
    QFile file(fileName);
    QVariant bytes(QMetaType::fromType<QByteArray>()); // null unless the file is read
    if (!file.exists()) {
        report(kFileNotFound); // showing it fails
        report(kFileNotFound); // and so does reading it
    } else if (!file.open(QIODevice::ReadOnly)) {
        const StepError e{75, QStringLiteral("Path/File access error: ") + file.errorString()};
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
            report(kInvalidPicture); // the bytes are stored all the same
        }
    }

    DataSource *data2 = m_parts.data2;
    if (!data2) {
        report({91, QStringLiteral("No picture list")});
        return;
    }
    if (!data2->edit())
        report(fromDataSource(*data2));
    if (!data2->setField(QStringLiteral("Picture"), bytes))
        report(fromDataSource(*data2));
    if (!data2->update())
        report(fromDataSource(*data2));
}

} // namespace vantoro
