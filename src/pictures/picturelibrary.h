#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QWidget;

namespace vantoro {

class DataSource;

/// Stores diagram pictures from image files into the current row of the
/// picture list ("Aresti Diagrams" tab), replaces them, or removes them.
class PictureLibrary : public QObject
{
    Q_OBJECT
public:
    struct Parts {
        QWidget *window = nullptr;            ///< parent of the dialogs
        DataSource *pictureList = nullptr;    ///< the picture list's data source
        std::function<void()> commitGridEdit; ///< finishes a pending edit in the picture grid
        std::function<void(const QByteArray &)>
            showPicture; ///< shows bytes in the picture box (empty clears)
        /// Stops the window's calling (storing or deleting a picture does).
        std::function<void()> stopCalling;
    };

    explicit PictureLibrary(Parts parts, QObject *parent = nullptr);

    /// The load-picture button: choose a file, then store, replace or delete.
    void loadPictureClicked();
    /// Shows the file in the picture box and stores its bytes in the current row.
    void savePicture(const QString &fileName);

    /// The dialog's file types.
    static QString filter();

private:
    void stopCalling();

    Parts m_parts;
    /// The dialog's preset: a folder followed by "*.*". Kept for the run.
    QString m_pictureFolder;
    /// The file name the dialog returned last.
    QString m_pictureFile;
};

} // namespace vantoro
