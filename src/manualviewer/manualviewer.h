#pragma once

#include "manualviewer/textsearch.h"

#include <QMainWindow>

class QComboBox;
class QLabel;
class QLineEdit;
class QPdfDocument;
class QPdfView;
class QSpinBox;
class QToolButton;

namespace vantoro::manualviewer {

/// A small window that shows the user manual when the desktop has no viewer
/// for it: pages to scroll through, page navigation, zoom and search.
class ManualViewer : public QMainWindow
{
    Q_OBJECT

public:
    explicit ManualViewer(QWidget *parent = nullptr);
    ~ManualViewer() override;

    /// The window's title.
    static QString title() { return QStringLiteral("Vantoro User Manual"); }

    /// Loads the PDF at `path`. Returns false, with the reason in `error`,
    /// when it cannot be read as a PDF.
    bool load(const QString &path, QString *error = nullptr);
    QString fileName() const { return m_fileName; }

    int pageCount() const;
    /// The 0-based page at the top of the view.
    int currentPage() const;
    /// Shows page `page` (0-based, limited to the document).
    void goToPage(int page);

    /// The zoom in use; 0 while the pages fit the window's width.
    qreal zoom() const;
    /// Shows the pages at `factor` times their printed size (50% to 400%).
    void setZoom(qreal factor);
    void zoomIn();
    void zoomOut();
    void fitToWidth();

    /// Searches the whole document for `text` and shows the first match.
    /// Returns the number of matches.
    int find(const QString &text);
    void findNext();
    void findPrevious();
    const QList<TextMatch> &matches() const { return m_matches; }
    /// The match shown, an index into matches(), or -1.
    int currentMatch() const { return m_currentMatch; }

    /// Shows the manual at `path` in the program's one viewer window, which is
    /// created on first use and brought up again later. Returns false, with the
    /// reason in `error`, when the file cannot be shown.
    static bool showManual(const QString &path, QString *error = nullptr);
    /// The viewer window that is open, or nullptr.
    static ManualViewer *openViewer();

private:
    qreal effectiveZoom() const;
    void showMatch(int index);
    void updatePageControls();
    void updateFindResult();
    QStringList pageTexts();

    QPdfDocument *m_document = nullptr;
    QPdfView *m_view = nullptr;
    QToolButton *m_previousPage = nullptr;
    QToolButton *m_nextPage = nullptr;
    QSpinBox *m_pageNumber = nullptr;
    QLabel *m_pageTotal = nullptr;
    QComboBox *m_zoomChoice = nullptr;
    QLineEdit *m_findText = nullptr;
    QLabel *m_findResult = nullptr;

    QString m_fileName;
    QStringList m_pageTexts; // filled on the first search
    QString m_searched;
    QList<TextMatch> m_matches;
    int m_currentMatch = -1;
};

} // namespace vantoro::manualviewer
