/*
 * Shows a PDF in a window with a tool bar for paging, zooming and searching. The view's page
 * navigator holds the current page: page buttons, number box, zoom changes and search move it with
 * jump(), and updatePageControls() reads it back into the tool bar. A document must be loaded
 * before paging or searching has an effect, and load() drops what was kept from the document
 * before it. A search works on page texts that are extracted once, and keeps its matches together
 * with the index of the one shown. showManual() tracks the program's viewer in a file-level
 * pointer and replaces it only after another file has loaded.
 */
#include "manualviewer/manualviewer.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfSelection>
#include <QPdfView>
#include <QPointer>
#include <QScreen>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>

#include <array>

namespace vantoro::manualviewer {

namespace {

// The zoom steps offered; 1.0 shows a page at its printed size.
constexpr std::array<qreal, 8> ZoomLevels = {0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};

// A QPointer because the window deletes itself after closing: the pointer is then null, and the
// next showManual() makes a new viewer.
QPointer<ManualViewer> g_openViewer;

// Error::None would also fall to the default wording, so load() tests for it before asking here.
QString loadErrorText(QPdfDocument::Error error)
{
    switch (error) {
    case QPdfDocument::Error::FileNotFound:
        return QStringLiteral("The file was not found.");
    case QPdfDocument::Error::InvalidFileFormat:
        return QStringLiteral("The file is not a PDF document.");
    case QPdfDocument::Error::IncorrectPassword:
    case QPdfDocument::Error::UnsupportedSecurityScheme:
        return QStringLiteral("The document is protected.");
    default:
        return QStringLiteral("The document cannot be read.");
    }
}

// The button belongs to `parent`, but the caller still has to add it to the bar to have it laid
// out.
QToolButton *toolButton(const QString &name, const QString &text, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

} // namespace

// Builds the widgets first and connects them afterwards, so that filling the zoom list starts no
// slot. The children are owned by the window or its tool bar and go with them. The closing
// updatePageControls() puts the page controls into their state for an empty document.
ManualViewer::ManualViewer(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("manualViewer"));
    setWindowTitle(title());
    // Help leaves the program's own window active, and closing the manual never
    // ends the program.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_QuitOnClose, false);

    m_document = new QPdfDocument(this);
    m_view = new QPdfView(this);
    m_view->setObjectName(QStringLiteral("pages"));
    m_view->setDocument(m_document);
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    setCentralWidget(m_view);

    auto *bar = new QToolBar(QStringLiteral("Manual"), this);
    bar->setObjectName(QStringLiteral("manualTools"));
    bar->setMovable(false);
    bar->setFloatable(false);
    addToolBar(Qt::TopToolBarArea, bar);

    m_previousPage = toolButton(QStringLiteral("previousPage"), QStringLiteral("\u25C0"),
                                QStringLiteral("Previous page (Page Up)"), bar);
    m_nextPage = toolButton(QStringLiteral("nextPage"), QStringLiteral("\u25B6"),
                            QStringLiteral("Next page (Page Down)"), bar);
    m_pageNumber = new QSpinBox(bar);
    m_pageNumber->setObjectName(QStringLiteral("pageNumber"));
    m_pageNumber->setPrefix(QStringLiteral("Page "));
    // valueChanged then waits until the typing is finished; otherwise entering 12 would go to page
    // 1 on the way.
    m_pageNumber->setKeyboardTracking(false);
    m_pageTotal = new QLabel(bar);
    m_pageTotal->setObjectName(QStringLiteral("pageTotal"));
    bar->addWidget(m_previousPage);
    bar->addWidget(m_pageNumber);
    bar->addWidget(m_pageTotal);
    bar->addWidget(m_nextPage);
    bar->addSeparator();

    auto *zoomOutButton =
        toolButton(QStringLiteral("zoomOut"), QStringLiteral("\u2212"), QStringLiteral("Zoom out"), bar);
    m_zoomChoice = new QComboBox(bar);
    m_zoomChoice->setObjectName(QStringLiteral("zoomChoice"));
    // The data 0 stands for fitting the width, as it does in zoom(). This entry must stay first:
    // fitToWidth() selects index 0, and the box starts there, in agreement with the view's first
    // zoom mode.
    m_zoomChoice->addItem(QStringLiteral("Fit width"), 0.0);
    for (const qreal level : ZoomLevels)
        m_zoomChoice->addItem(QStringLiteral("%1%").arg(qRound(level * 100)), level);
    auto *zoomInButton =
        toolButton(QStringLiteral("zoomIn"), QStringLiteral("+"), QStringLiteral("Zoom in"), bar);
    bar->addWidget(zoomOutButton);
    bar->addWidget(m_zoomChoice);
    bar->addWidget(zoomInButton);
    bar->addSeparator();

    m_findText = new QLineEdit(bar);
    m_findText->setObjectName(QStringLiteral("findText"));
    m_findText->setPlaceholderText(QStringLiteral("Find in the manual"));
    m_findText->setClearButtonEnabled(true);
    m_findText->setMaximumWidth(220);
    auto *findPreviousButton = toolButton(QStringLiteral("findPrevious"), QStringLiteral("\u25B2"),
                                          QStringLiteral("Previous match (Shift+F3)"), bar);
    auto *findNextButton = toolButton(QStringLiteral("findNext"), QStringLiteral("\u25BC"),
                                      QStringLiteral("Next match (F3)"), bar);
    m_findResult = new QLabel(bar);
    m_findResult->setObjectName(QStringLiteral("findResult"));
    bar->addWidget(m_findText);
    bar->addWidget(findPreviousButton);
    bar->addWidget(findNextButton);
    bar->addWidget(m_findResult);

    // goToPage() limits the number, so these two need no check at the first or last page.
    connect(m_previousPage, &QToolButton::clicked, this, [this] { goToPage(currentPage() - 1); });
    connect(m_nextPage, &QToolButton::clicked, this, [this] { goToPage(currentPage() + 1); });
    // The box counts from 1 and the navigator from 0, so 5 in the box means page 4. Jumping to the
    // page already current would only scroll back to its top.
    connect(m_pageNumber, &QSpinBox::valueChanged, this, [this](int number) {
        if (number - 1 != currentPage())
            goToPage(number - 1);
    });
    // Scrolling by hand moves the navigator's page too, and this keeps the number box in step with
    // it.
    connect(m_view->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this,
            &ManualViewer::updatePageControls);
    connect(m_document, &QPdfDocument::pageCountChanged, this, &ManualViewer::updatePageControls);

    connect(zoomInButton, &QToolButton::clicked, this, &ManualViewer::zoomIn);
    connect(zoomOutButton, &QToolButton::clicked, this, &ManualViewer::zoomOut);
    // activated comes only from a choice by the user, so the setCurrentIndex() calls in setZoom()
    // and fitToWidth() do not lead back here.
    connect(m_zoomChoice, &QComboBox::activated, this, [this](int index) {
        const qreal level = m_zoomChoice->itemData(index).toReal();
        if (level > 0)
            setZoom(level);
        else
            fitToWidth();
    });

    // A changed text is searched anew; otherwise the buttons and Return step
    // through the matches.
    auto findOrStep = [this](bool forward) {
        if (m_findText->text() != m_searched)
            find(m_findText->text());
        else if (forward)
            findNext();
        else
            findPrevious();
    };
    connect(m_findText, &QLineEdit::returnPressed, this, [findOrStep] { findOrStep(true); });
    connect(findNextButton, &QToolButton::clicked, this, [findOrStep] { findOrStep(true); });
    connect(findPreviousButton, &QToolButton::clicked, this, [findOrStep] { findOrStep(false); });
    // Emptying the field drops the matches and the result text at once. For a field of blanks,
    // find() sets the field to an empty text, which brings this slot in a second time; the texts
    // are then equal and it ends there.
    connect(m_findText, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.trimmed().isEmpty())
            find(QString());
    });

    // An action's keys work only once it is added to a widget. With the window as that widget and
    // WindowShortcut, they work whichever child has the focus.
    auto addShortcut = [this](const QList<QKeySequence> &keys, auto slot) {
        auto *action = new QAction(this);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, slot);
        addAction(action);
    };
    addShortcut(QKeySequence::keyBindings(QKeySequence::Find), [this] {
        m_findText->setFocus(Qt::ShortcutFocusReason);
        m_findText->selectAll();
    });
    addShortcut(QKeySequence::keyBindings(QKeySequence::FindNext), [this] { findNext(); });
    addShortcut(QKeySequence::keyBindings(QKeySequence::FindPrevious), [this] { findPrevious(); });
    addShortcut(QKeySequence::keyBindings(QKeySequence::ZoomIn), [this] { zoomIn(); });
    addShortcut(QKeySequence::keyBindings(QKeySequence::ZoomOut), [this] { zoomOut(); });
    addShortcut({QKeySequence(Qt::CTRL | Qt::Key_W)}, [this] { close(); });

    // A page's width and most of the screen's height.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // An available area of 1920 by 1040 gives a window of 760 by 832. The height does not go below
    // 400, even on a lower screen.
    resize(qMin(760, available.width()), qMax(400, available.height() * 4 / 5));
    updatePageControls();
}

ManualViewer::~ManualViewer()
{
    // The document and the view's navigator still send signals while the
    // window's children are deleted, after this class's part of the window is
    // gone: stop listening first.
    m_document->disconnect(this);
    m_view->pageNavigator()->disconnect(this);
}

// On failure the viewer is left without a document and without a file name, not with the previous
// manual. `error` may be null and is written only on failure.
bool ManualViewer::load(const QString &path, QString *error)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QPdfDocument::Error result = m_document->load(absolute);
    // Matches and page texts belong to the document just replaced, so they go whether or not
    // loading worked. Clearing m_searched makes a text still standing in the find field count as
    // new, so Return searches the new document for it.
    m_pageTexts.clear();
    m_matches.clear();
    m_currentMatch = -1;
    m_searched.clear();
    updateFindResult();
    // A file that opens without an error but has no pages counts as a failure too.
    if (result != QPdfDocument::Error::None || m_document->pageCount() < 1) {
        if (error)
            *error = result == QPdfDocument::Error::None ? QStringLiteral("The document has no pages.")
                                                         : loadErrorText(result);
        m_document->close();
        m_fileName.clear();
        updatePageControls();
        return false;
    }
    m_fileName = absolute;
    goToPage(0);
    updatePageControls();
    return true;
}

int ManualViewer::pageCount() const
{
    return m_document->pageCount();
}

int ManualViewer::currentPage() const
{
    return m_view->pageNavigator()->currentPage();
}

// Pages out of range are limited: with 10 pages, -1 becomes 0 and 10 becomes 9. Without pages the
// upper limit would be -1, below the lower one, hence the early return.
void ManualViewer::goToPage(int page)
{
    if (pageCount() < 1)
        return;
    page = qBound(0, page, pageCount() - 1);
    // The empty point means the top of the page, and passing the navigator's own zoom back leaves
    // the zoom as it is.
    m_view->pageNavigator()->jump(page, QPointF(), m_view->pageNavigator()->currentZoom());
    // The navigator sends no currentPageChanged when the page stays the same, so the controls are
    // refreshed here in any case.
    updatePageControls();
}

qreal ManualViewer::zoom() const
{
    return m_view->zoomMode() == QPdfView::ZoomMode::FitToWidth ? 0.0 : m_view->zoomFactor();
}

// The scale from which zoomIn() and zoomOut() step. While the width is fitted, the view's
// zoomFactor() does not follow the real scale, so it has to be worked out.
qreal ManualViewer::effectiveZoom() const
{
    if (m_view->zoomMode() != QPdfView::ZoomMode::FitToWidth || pageCount() < 1)
        return m_view->zoomFactor();
    // What fitting the width amounts to: the view's width over the widest
    // page at its printed size.
    qreal widest = 0;
    for (int page = 0; page < pageCount(); ++page)
        widest = qMax(widest, m_document->pagePointSize(page).width());
    // Keeps the division below from a zero width.
    if (widest <= 0)
        return 1.0;
    // Page sizes are in points, 72 to the inch. At 96 dpi a page 600 points wide takes 800 pixels;
    // a viewport of 1012 pixels with margins of 6 on each side leaves 1000, which makes a zoom of
    // 1.25.
    const qreal pixelsPerPoint = logicalDpiX() / 72.0;
    const QMargins margins = m_view->documentMargins();
    return (m_view->viewport()->width() - margins.left() - margins.right()) / (widest * pixelsPerPoint);
}

// The page is noted before the scale changes, because the new layout can bring another page into
// view, and is gone back to at the end. A factor beyond the steps is limited to them: 5.0 becomes
// 4.0.
void ManualViewer::setZoom(qreal factor)
{
    const int page = currentPage();
    m_view->setZoomMode(QPdfView::ZoomMode::Custom);
    m_view->setZoomFactor(qBound(ZoomLevels.front(), factor, ZoomLevels.back()));
    // A factor between the steps, such as 1.1, is not in the list; findData() then gives -1 and
    // the box shows no entry.
    m_zoomChoice->setCurrentIndex(m_zoomChoice->findData(m_view->zoomFactor()));
    goToPage(page);
}

// Goes to the next larger step. The 0.01 skips a step that is practically reached: from a fitted
// 0.995 the next is 1.25, not 1.0, which would hardly show.
void ManualViewer::zoomIn()
{
    const qreal now = effectiveZoom();
    for (const qreal level : ZoomLevels) {
        if (level > now + 0.01) {
            setZoom(level);
            return;
        }
    }
    setZoom(ZoomLevels.back());
}

// Walks the steps from the largest down, so the first one small enough is also the nearest: a
// fitted 1.3 goes to 1.25.
void ManualViewer::zoomOut()
{
    const qreal now = effectiveZoom();
    for (auto it = ZoomLevels.rbegin(); it != ZoomLevels.rend(); ++it) {
        if (*it < now - 0.01) {
            setZoom(*it);
            return;
        }
    }
    setZoom(ZoomLevels.front());
}

// Returns to the same page as setZoom() does. From here on the scale follows the window's width.
void ManualViewer::fitToWidth()
{
    const int page = currentPage();
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    m_zoomChoice->setCurrentIndex(0);
    goToPage(page);
}

// Extracts the texts on the first search and keeps them, with the list index being the 0-based
// page. The size comparison only tells whether the list is filled; it would not notice another
// document of equal length, so load() has to clear it.
QStringList ManualViewer::pageTexts()
{
    if (m_pageTexts.size() != pageCount()) {
        m_pageTexts.clear();
        for (int page = 0; page < pageCount(); ++page)
            m_pageTexts.append(m_document->getAllText(page).text());
    }
    return m_pageTexts;
}

// Remembers the text in m_searched, which the find buttons and Return compare with the field to
// choose between a new search and a step. A blank text gives no matches, clears the result label
// and returns 0.
int ManualViewer::find(const QString &text)
{
    m_searched = text;
    // Only a different text is set, since setText() would move the cursor and drop the selection.
    if (m_findText->text() != text)
        m_findText->setText(text);
    m_matches = findInPages(pageTexts(), text);
    m_currentMatch = -1;
    if (m_matches.isEmpty()) {
        updateFindResult();
        return 0;
    }
    // The first match from the page in view on.
    const int from = currentPage();
    // Relies on the matches being in page order. With matches on pages 0, 2 and 5 and page 3 in
    // view, this ends at index 2; with page 6 in view it reaches 3, the size, and the search
    // starts over at index 0.
    int first = 0;
    while (first < m_matches.size() && m_matches.at(first).page < from)
        ++first;
    showMatch(first < m_matches.size() ? first : 0);
    return int(m_matches.size());
}

// Wraps around: with 3 matches, index 2 leads to 3 % 3 = 0. The check for an empty list also keeps
// the remainder from dividing by zero.
void ManualViewer::findNext()
{
    if (m_matches.isEmpty())
        return;
    showMatch((m_currentMatch + 1) % int(m_matches.size()));
}

void ManualViewer::findPrevious()
{
    if (m_matches.isEmpty())
        return;
    showMatch(m_currentMatch <= 0 ? int(m_matches.size()) - 1 : m_currentMatch - 1);
}

// `index` must be valid in m_matches. The match's position counts characters in the page's text,
// and the document turns it into a rectangle whose top left corner the view jumps to.
// m_currentMatch is set first because updateFindResult() reads it.
void ManualViewer::showMatch(int index)
{
    m_currentMatch = index;
    const TextMatch &match = m_matches.at(index);
    const QPdfSelection where = m_document->getSelectionAtIndex(match.page, match.index, match.length);
    m_view->pageNavigator()->jump(match.page, where.boundingRectangle().topLeft(),
                                  m_view->pageNavigator()->currentZoom());
    updatePageControls();
    updateFindResult();
}

void ManualViewer::updatePageControls()
{
    const int count = pageCount();
    const int page = currentPage();
    // Changing range and value would otherwise send valueChanged, and its slot could start a jump
    // of its own.
    const QSignalBlocker block(m_pageNumber);
    // Without a document the range is 0 to 0, which holds the box at 0 whatever page the navigator
    // reports.
    m_pageNumber->setRange(count > 0 ? 1 : 0, qMax(count, 0));
    m_pageNumber->setValue(page + 1);
    m_pageNumber->setEnabled(count > 1);
    m_pageTotal->setText(QStringLiteral(" of %1 ").arg(count));
    m_previousPage->setEnabled(page > 0);
    m_nextPage->setEnabled(page + 1 < count);
}

// When there are matches, m_currentMatch must already point at one of them, as at() is called with
// it. showMatch() sees to that; the other callers come here with an empty list.
void ManualViewer::updateFindResult()
{
    if (m_searched.trimmed().isEmpty())
        m_findResult->clear();
    else if (m_matches.isEmpty())
        m_findResult->setText(QStringLiteral("Not found"));
    else
        m_findResult->setText(QStringLiteral("%1 of %2 (page %3)")
                                  .arg(m_currentMatch + 1)
                                  .arg(m_matches.size())
                                  .arg(m_matches.at(m_currentMatch).page + 1));
}

// The new viewer loads its file before the old one is closed, so a file that cannot be read leaves
// the manual on screen untouched.
bool ManualViewer::showManual(const QString &path, QString *error)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // load() stores the absolute path, so a relative `path` has to be made absolute before the two
    // are compared.
    if (!g_openViewer || g_openViewer->fileName() != absolute) {
        auto *viewer = new ManualViewer;
        if (!viewer->load(absolute, error)) {
            delete viewer;
            return false;
        }
        viewer->setAttribute(Qt::WA_DeleteOnClose);
        // The old window carries WA_DeleteOnClose as well, so closing it is enough to free it.
        if (g_openViewer)
            g_openViewer->close();
        g_openViewer = viewer;
    }
    // showNormal() also brings back a minimised window, and raise() puts it in front without
    // asking for the keyboard focus.
    g_openViewer->showNormal();
    g_openViewer->raise();
    return true;
}

ManualViewer *ManualViewer::openViewer()
{
    return g_openViewer;
}

} // namespace vantoro::manualviewer
