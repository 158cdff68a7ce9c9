#pragma once

#include "patterncore/figurescriptstore.h"

#include <QDialog>
#include <QImage>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vantoro {

class PatternCaller;

/// "Draw Diagram": a picture's name and figure script, a palette of the
/// elements a pilot thinks in, an error line naming the token in trouble,
/// and a live preview drawn by the renderer of the starter pictures. Save
/// writes the picture drawn at the size of the caller's picture boxes and
/// the script into the pattern database together.
class DiagramEditor : public QDialog
{
    Q_OBJECT

public:
    /// The smallest size of the preview.
    static constexpr QSize PreviewSize{400, 320};

    /// Opens on picture `pictureId` of the database at `databasePath`; on a
    /// new picture when no row has that ID.
    DiagramEditor(const QString &databasePath, int pictureId, QWidget *parent = nullptr);

    /// Opens the dialog, modal to `window`, and deletes it when it closes.
    /// `saved` hears the ID of every picture saved.
    static DiagramEditor *open(QWidget *window, const QString &databasePath, int pictureId,
                               std::function<void(int)> saved);
    /// After a save: the caller's picture list and diagrams read the file
    /// again, the list's current row on picture `pictureId`.
    static void reloadPictures(PatternCaller &caller, int pictureId);

    /// The picture being edited (0 for a new one not saved yet).
    int pictureId() const { return m_pictureId; }
    /// What the preview shows now.
    QImage previewImage() const { return m_preview; }
    /// The stored picture of a picture without a script, once it is decoded
    /// (null until then, and for a picture with a script).
    QImage storedImage() const { return m_stored; }
    /// Saves the picture and its script; false when the script cannot be
    /// drawn, the picture has no name, or the database refused (a message
    /// says why and the file keeps what it held).
    bool save();

    /// Closing asks before unsaved changes are dropped.
    void reject() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

signals:
    void saved(int pictureId);

private:
    void fillPictureChoice();
    void choosePicture(int index);
    void loadPicture(int id);
    void scriptChanged();
    /// Draws the script into the preview at the preview's size; the error
    /// line names the token in trouble.
    void redraw();
    void insertToken(const QString &token);
    void startInverted();
    /// Turns the figure in the notation field into the figure script.
    void scriptFromNotation();
    bool confirmDiscard();
    void showPreview(const QImage &image);

    FigureScriptStore m_store;
    QVector<FigureScriptStore::Picture> m_pictures; ///< as the picture choice lists them
    FigureScriptStore::Failure m_readFailure;       ///< why they could not be read
    int m_pictureId = 0;
    bool m_modified = false;
    bool m_loading = false;
    QImage m_preview;
    QImage m_stored;         ///< the stored picture of a picture without a script
    quint64 m_storedJob = 0; ///< the decode of the picture chosen last
    QString m_loadNotice;    ///< why the stored script was not loaded, until the pilot types

    QComboBox *m_pictureChoice = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_notation = nullptr;
    QPlainTextEdit *m_script = nullptr;
    QLabel *m_errorLine = nullptr;
    QLabel *m_previewBox = nullptr;
    QPushButton *m_saveButton = nullptr;
};

} // namespace vantoro
