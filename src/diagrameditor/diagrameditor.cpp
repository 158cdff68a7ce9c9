#include "diagrameditor/diagrameditor.h"

#include "aresti/arestirenderer.h"
#include "aresti/figurescript.h"
#include "core/picturedecode.h"
#include "patterncore/datasource.h"
#include "patterncore/patterncaller.h"
#include "patterncore/patternschema.h"
#include "sequence/notation.h"
#include "winsvc/messagebox.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace vantoro {

namespace {

const QString Title = QStringLiteral("Draw Diagram");
/// A stored picture is decoded no larger than a preview can show it.
constexpr QSize StoredLimit{2048, 2048};

/// One button of the palette: what it says, what it inserts, what it is.
struct Element {
    const char16_t *label;
    const char *token;
    const char *tip;
};

// The elements a pilot thinks in, in rows: loops, lines and rolls, the rest.
const Element Palette[] = {
    {u"Pull \u215b", "P45", "Pull through an eighth of a loop (45 degrees)"},
    {u"Pull \u00bc", "P90", "Pull through a quarter loop"},
    {u"Pull \u00bd", "P180", "Pull through a half loop"},
    {u"Push \u215b", "N45", "Push through an eighth of a loop (45 degrees)"},
    {u"Push \u00bc", "N90", "Push through a quarter loop"},
    {u"Push \u00bd", "N180", "Push through a half loop"},
    {u"Line", "L1", "A straight line (L and its length)"},
    {u"Roll \u00bc", "R1/4", "A quarter roll; put - before it for the other way"},
    {u"Roll \u00bd", "R1/2", "A half roll; put - before it for the other way"},
    {u"Roll \u00be", "R3/4", "Three quarters of a roll"},
    {u"Roll", "R", "A full roll"},
    {u"2/4pt", "R2x4", "Two points of a four-point roll (a half roll in two stops)"},
    {u"4pt roll", "R4x4", "A four-point roll"},
    {u"2pt roll", "R2x2", "A two-point roll"},
    {u"Snap", "S", "A snap roll (S1/2 for a half snap)"},
    {u"Spin", "Sp2", "A spin from level flight, with its turns (Sp2: two turns)"},
    {u"Stall turn", "H", "A stall turn at the top of a vertical climb"},
    {u"Top hat across", "X", "After a quarter roll on a vertical line: across the box and back down"},
    {u"Knife-edge \u00bd", "K180", "A half loop in knife-edge flight, after a quarter roll"},
    {u"?", "Q", "Rolls not known yet: a \"?\" on the line"},
};
constexpr int PaletteColumns = 6;

QString elementLabel(const Element &e)
{
    return QString::fromUtf16(e.label);
}

/// The script's text box. It takes no text that would make the script longer
/// than a script may be: a text box laying out a line of a megabyte keeps the
/// window busy for many seconds at every change, and the reader refuses such
/// a script anyway. What it refuses, `refused` hears why.
class ScriptEdit : public QPlainTextEdit
{
public:
    ScriptEdit(QWidget *parent, std::function<void(const QString &)> refused)
        : QPlainTextEdit(parent), m_refused(std::move(refused))
    {
    }

protected:
    void insertFromMimeData(const QMimeData *source) override
    {
        if (source->hasText() && !fits(source->text().size()))
            return;
        QPlainTextEdit::insertFromMimeData(source);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (!event->text().isEmpty() && event->text().at(0).isPrint() && !fits(event->text().size()))
            return;
        QPlainTextEdit::keyPressEvent(event);
    }

private:
    /// Whether `inserted` characters in place of the selection keep the script within bounds.
    bool fits(qsizetype inserted) const
    {
        const qsizetype length =
            document()->characterCount() - 1 - textCursor().selectedText().size() + inserted;
        if (length <= aresti::FigureScript::MaxCharacters)
            return true;
        m_refused(QStringLiteral(
                      "Not inserted: the figure script would be %1 characters long; it may be at most %2.")
                      .arg(length)
                      .arg(aresti::FigureScript::MaxCharacters));
        return false;
    }
    std::function<void(const QString &)> m_refused;
};

} // namespace

DiagramEditor::DiagramEditor(const QString &databasePath, int pictureId, QWidget *parent)
    : QDialog(parent), m_store(databasePath)
{
    setObjectName(QStringLiteral("frmDrawDiagram"));
    setWindowTitle(Title);

    m_pictureChoice = new QComboBox(this);
    m_pictureChoice->setObjectName(QStringLiteral("cboPicture"));
    m_pictureChoice->setToolTip(QStringLiteral("The picture the diagram is saved into"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("txtName"));
    m_name->setToolTip(QStringLiteral("The picture's name, as the picture list shows it"));

    m_errorLine = new QLabel(this);
    m_script = new ScriptEdit(this, [this](const QString &why) {
        m_errorLine->setText(why);
        m_errorLine->setStyleSheet(QStringLiteral("color: #b00000;"));
    });
    m_script->setObjectName(QStringLiteral("txtScript"));
    m_script->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_script->setTabChangesFocus(true);
    m_script->setPlaceholderText(QStringLiteral("e.g.  L0.6 P90 L0.6 R1/2 L0.6 P180 L2 P90 L0.6"));
    m_script->setToolTip(QStringLiteral(
        "The figure from its entry: tokens separated by blanks, \"#\" starts a comment, "
        "\"or\" starts the schedule's other option. Lines are about 2 long, loops have a radius of 1."));

    auto *palette = new QGridLayout;
    palette->setSpacing(2);
    int n = 0;
    for (const Element &e : Palette) {
        auto *button = new QToolButton(this);
        button->setText(elementLabel(e));
        button->setToolTip(
            QStringLiteral("%1  (%2)").arg(QString::fromUtf8(e.tip), QString::fromLatin1(e.token)));
        button->setObjectName(QStringLiteral("cmdInsert_") + QString::fromLatin1(e.token));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setFocusPolicy(Qt::NoFocus); // the cursor stays in the script
        const QString token = QString::fromLatin1(e.token);
        connect(button, &QToolButton::clicked, this, [this, token] { insertToken(token); });
        palette->addWidget(button, n / PaletteColumns, n % PaletteColumns);
        ++n;
    }
    auto *inverted = new QToolButton(this);
    inverted->setText(QStringLiteral("Start inverted"));
    inverted->setObjectName(QStringLiteral("cmdInsert_I"));
    inverted->setToolTip(QStringLiteral("The figure starts in inverted flight  (I, at the start)"));
    inverted->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    inverted->setFocusPolicy(Qt::NoFocus);
    connect(inverted, &QToolButton::clicked, this, &DiagramEditor::startInverted);
    palette->addWidget(inverted, n / PaletteColumns, n % PaletteColumns, 1,
                       PaletteColumns - n % PaletteColumns);

    m_errorLine->setObjectName(QStringLiteral("lblError"));
    m_errorLine->setWordWrap(true);
    m_errorLine->setTextFormat(Qt::PlainText);

    m_previewBox = new QLabel(this);
    m_previewBox->setObjectName(QStringLiteral("picPreview"));
    m_previewBox->setMinimumSize(PreviewSize);
    m_previewBox->setAlignment(Qt::AlignCenter);
    m_previewBox->setFrameShape(QFrame::StyledPanel);
    m_previewBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_saveButton = new QPushButton(QStringLiteral("&Save"), this);
    m_saveButton->setObjectName(QStringLiteral("cmdSave"));
    m_saveButton->setAutoDefault(false);
    auto *closeButton = new QPushButton(QStringLiteral("&Close"), this);
    closeButton->setObjectName(QStringLiteral("cmdClose"));
    closeButton->setAutoDefault(false);
    connect(m_saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

    // One figure as a sequence card writes it, turned into its script.
    m_notation = new QLineEdit(this);
    m_notation->setObjectName(QStringLiteral("txtNotation"));
    m_notation->setPlaceholderText(QStringLiteral("e.g.  2b24-"));
    m_notation->setToolTip(
        QStringLiteral("One figure in the sequence notation: base-figure letters with the roll "
                       "digits before and after them, \"-\" for an inverted entry or exit"));
    auto *fromNotation = new QPushButton(QStringLiteral("&To Script"), this);
    fromNotation->setObjectName(QStringLiteral("cmdFromNotation"));
    fromNotation->setAutoDefault(false);
    connect(fromNotation, &QPushButton::clicked, this, &DiagramEditor::scriptFromNotation);
    connect(m_notation, &QLineEdit::returnPressed, this, &DiagramEditor::scriptFromNotation);
    auto *notationRow = new QHBoxLayout;
    notationRow->addWidget(m_notation, 1);
    notationRow->addWidget(fromNotation);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&Picture:"), m_pictureChoice);
    form->addRow(QStringLiteral("&Name:"), m_name);
    form->addRow(QStringLiteral("N&otation:"), notationRow);
    if (auto *label = qobject_cast<QLabel *>(form->labelForField(notationRow)))
        label->setBuddy(m_notation);
    auto *left = new QVBoxLayout;
    left->addLayout(form);
    auto *scriptLabel = new QLabel(QStringLiteral("Figure sc&ript:"), this);
    scriptLabel->setBuddy(m_script);
    left->addWidget(scriptLabel);
    left->addWidget(m_script, 1);
    left->addLayout(palette);
    left->addWidget(m_errorLine);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_saveButton);
    buttons->addWidget(closeButton);
    left->addLayout(buttons);
    auto *top = new QHBoxLayout(this);
    top->addLayout(left, 1);
    top->addWidget(m_previewBox, 1);

    // The keyboard goes down the window as it is laid out: the notation field
    // sits under the name, before the script it fills.
    setTabOrder(m_pictureChoice, m_name);
    setTabOrder(m_name, m_notation);
    setTabOrder(m_notation, fromNotation);
    setTabOrder(fromNotation, m_script);

    connect(m_script, &QPlainTextEdit::textChanged, this, &DiagramEditor::scriptChanged);
    connect(m_name, &QLineEdit::textEdited, this, [this] { m_modified = true; });

    fillPictureChoice();
    const int index = m_pictureChoice->findData(pictureId);
    m_pictureChoice->setCurrentIndex(index >= 0 ? index : m_pictureChoice->count() - 1);
    loadPicture(m_pictureChoice->currentData().toInt());
    connect(m_pictureChoice, &QComboBox::activated, this, &DiagramEditor::choosePicture);
    m_script->setFocus();
}

DiagramEditor *DiagramEditor::open(QWidget *window, const QString &databasePath, int pictureId,
                                   std::function<void(int)> saved)
{
    auto *editor = new DiagramEditor(databasePath, pictureId, window);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->setWindowModality(Qt::WindowModal);
    if (saved)
        connect(editor, &DiagramEditor::saved, editor, std::move(saved));
    editor->show();
    return editor;
}

void DiagramEditor::reloadPictures(PatternCaller &caller, int pictureId)
{
    DataSource &list = caller.pictureList();
    if (list.hasRecordSet() && list.refresh()) {
        const int column = list.fieldIndex(schema::pictures::Id);
        for (int row = 0; column >= 0 && row < list.rowCount(); ++row) {
            if (list.value(row, column).toInt() == pictureId) {
                list.moveTo(row);
                break;
            }
        }
    }
    for (DataSource *diagram : {&caller.currentDiagram(), &caller.nextDiagram()}) {
        if (diagram->hasRecordSet())
            diagram->refresh();
    }
}

void DiagramEditor::fillPictureChoice()
{
    // One read of the file for the list and the picture chosen first, so
    // that a lock held elsewhere is waited for once.
    m_pictures.clear();
    m_readFailure = {};
    m_store.pictures(&m_pictures, &m_readFailure);
    m_pictureChoice->clear();
    for (const FigureScriptStore::Picture &p : m_pictures)
        m_pictureChoice->addItem(QStringLiteral("%1  %2").arg(p.id).arg(p.description), p.id);
    m_pictureChoice->addItem(QStringLiteral("New picture"), 0);
}

void DiagramEditor::choosePicture(int index)
{
    const int id = m_pictureChoice->itemData(index).toInt();
    if (id == m_pictureId)
        return;
    if (!confirmDiscard()) {
        m_pictureChoice->setCurrentIndex(m_pictureChoice->findData(m_pictureId));
        return;
    }
    loadPicture(id);
}

bool DiagramEditor::confirmDiscard()
{
    if (!m_modified)
        return true;
    return msgbox::show(this, QStringLiteral("The diagram has changed. Discard the changes?"), Title,
                        msgbox::Icon::Question, msgbox::Buttons::YesNo, true) == msgbox::Answer::Yes;
}

void DiagramEditor::loadPicture(int id)
{
    FigureScriptStore::Failure why;
    std::optional<FigureScriptStore::Picture> picture;
    for (const FigureScriptStore::Picture &p : m_pictures) {
        if (id > 0 && p.id == id)
            picture = p;
    }
    m_pictureId = picture ? id : 0;
    m_loading = true;
    m_name->setText(picture ? picture->description : QString());
    // A stored script too long to be read is not laid out in the box either.
    const bool tooLong =
        picture && picture->script && picture->script->size() > aresti::FigureScript::MaxCharacters;
    m_script->setPlainText(picture && picture->script && !tooLong ? *picture->script : QString());
    m_loading = false;
    m_modified = false;
    m_loadNotice = tooLong
                       ? QStringLiteral("The stored figure script is %1 characters long; it may be at most "
                                        "%2. Type the figure anew.")
                             .arg(picture->script->size())
                             .arg(aresti::FigureScript::MaxCharacters)
                       : QString();
    // A picture loaded from a file, or from before scripts were kept, is
    // shown as stored until the pilot types the figure. It may be huge: it
    // is decoded on the picture thread and shown when it is ready.
    m_stored = QImage();
    const quint64 job = ++m_storedJob;
    if (picture && (!picture->script || tooLong)) {
        const QByteArray bytes = m_store.pictureBytes(id, &why);
        if (!bytes.isEmpty()) {
            auto *watcher = new QFutureWatcher<QImage>(this);
            connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, job] {
                watcher->deleteLater();
                if (job != m_storedJob)
                    return; // another picture was chosen meanwhile
                m_stored = watcher->result();
                redraw();
            });
            watcher->setFuture(QtConcurrent::run(
                picturedecode::pool(), [bytes] { return picturedecode::decode(bytes, StoredLimit).image; }));
        }
    }
    redraw();
    if (m_readFailure.isFailure())
        m_errorLine->setText(m_readFailure.message());
    else if (why.isFailure())
        m_errorLine->setText(why.message());
}

void DiagramEditor::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    redraw();
}

void DiagramEditor::showPreview(const QImage &image)
{
    QImage framed(m_previewBox->size().expandedTo(PreviewSize), QImage::Format_ARGB32_Premultiplied);
    framed.fill(Qt::white);
    QPainter painter(&framed);
    painter.drawImage((framed.width() - image.width()) / 2, (framed.height() - image.height()) / 2, image);
    painter.end();
    m_preview = framed;
    m_previewBox->setPixmap(QPixmap::fromImage(framed));
}

void DiagramEditor::scriptChanged()
{
    if (!m_loading) {
        m_modified = true;
        m_loadNotice.clear();
    }
    redraw();
}

void DiagramEditor::redraw()
{
    const QString script = m_script->toPlainText();
    aresti::FigureScript::Figure figure;
    QString error;
    // A script past the limits is not even split into its tokens.
    const bool bounded = aresti::FigureScript::withinLimits(script, &error);
    const bool empty = bounded && aresti::FigureScript::tokensOf(script).isEmpty();
    const bool ok = bounded && !empty && aresti::FigureScript::read(script, &figure, &error);
    m_saveButton->setEnabled(ok);
    if (empty) {
        if (!m_loadNotice.isEmpty())
            m_errorLine->setText(m_loadNotice);
        else
            m_errorLine->setText(
                m_stored.isNull()
                    ? QStringLiteral("Type the figure, or insert its elements with the buttons.")
                    : QStringLiteral(
                          "This picture has no figure script yet: type the figure to draw it anew."));
        m_errorLine->setStyleSheet(QString());
        const QSize room = m_previewBox->size().expandedTo(PreviewSize);
        showPreview(m_stored.isNull() ? QImage()
                                      : m_stored.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        return;
    }
    if (!ok) {
        // The preview keeps the last figure that could be drawn.
        m_errorLine->setText(error);
        m_errorLine->setStyleSheet(QStringLiteral("color: #b00000;"));
        return;
    }
    m_errorLine->clear();
    m_errorLine->setStyleSheet(QString());
    const QSize size = m_previewBox->size().expandedTo(PreviewSize);
    showPreview(aresti::ArestiRenderer::render(figure, size, Qt::white));
}

void DiagramEditor::insertToken(const QString &token)
{
    QTextCursor cursor = m_script->textCursor();
    const QString text = m_script->toPlainText();
    const int at = cursor.position();
    QString insert = token;
    if (at > 0 && !text.at(at - 1).isSpace())
        insert.prepend(QLatin1Char(' '));
    if (at == text.size() || !text.at(at).isSpace())
        insert.append(QLatin1Char(' '));
    cursor.insertText(insert);
    m_script->setTextCursor(cursor);
    m_script->setFocus();
}

void DiagramEditor::startInverted()
{
    // "I" goes before the first token, after any comment lines.
    QTextBlock block = m_script->document()->firstBlock();
    while (block.isValid() &&
           (block.text().trimmed().isEmpty() || block.text().trimmed().startsWith(QLatin1Char('#'))))
        block = block.next();
    QTextCursor cursor(m_script->document());
    if (block.isValid()) {
        const QString line = block.text();
        const QStringList tokens = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (tokens.contains(QStringLiteral("I")))
            return;
        int first = 0;
        while (first < line.size() && line.at(first).isSpace())
            ++first;
        cursor.setPosition(block.position() + first);
        cursor.insertText(QStringLiteral("I "));
    } else {
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral("I "));
    }
    m_script->setFocus();
}

void DiagramEditor::reject()
{
    if (confirmDiscard())
        QDialog::reject();
}

bool DiagramEditor::save()
{
    const QString script = m_script->toPlainText();
    aresti::FigureScript::Figure figure;
    QString error;
    if (aresti::FigureScript::tokensOf(script).isEmpty() ||
        !aresti::FigureScript::read(script, &figure, &error)) {
        // The error line names the token; the button is off until it is mended.
        m_saveButton->setEnabled(false);
        return false;
    }
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        msgbox::show(this, QStringLiteral("Give the picture a name before saving it."), Title,
                     msgbox::Icon::Exclamation);
        m_name->setFocus();
        return false;
    }
    const QByteArray png = aresti::ArestiRenderer::png(figure);
    int id = m_pictureId;
    FigureScriptStore::Failure why;
    if (!m_store.save(&id, name, png, script, &why)) {
        msgbox::show(this,
                     QStringLiteral("The diagram was not saved; the pattern database is as it was.\n\n") +
                         why.message(),
                     Title, msgbox::Icon::Exclamation);
        return false;
    }
    m_pictureId = id;
    m_modified = false;
    fillPictureChoice();
    m_pictureChoice->setCurrentIndex(m_pictureChoice->findData(id));
    m_errorLine->setStyleSheet(QString());
    m_errorLine->setText(QStringLiteral("Saved \"%1\" as picture %2.").arg(name).arg(id));
    emit saved(id);
    return true;
}

void DiagramEditor::scriptFromNotation()
{
    const QString notation = m_notation->text().trimmed();
    if (notation.isEmpty())
        return;
    sequence::SequenceFigure figure;
    QString why;
    if (!sequence::readFigure(notation, &figure, &why)) {
        m_errorLine->setText(QStringLiteral("'%1': %2").arg(notation, why));
        return;
    }
    // The script replaces what the field held, its comment saying where it came from.
    m_script->setPlainText(
        QStringLiteral("# From the notation %1: %2\n%3").arg(notation, figure.call, figure.script));
    m_script->setFocus();
}

} // namespace vantoro
