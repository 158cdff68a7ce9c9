// Turns the user manual, written in Markdown, into the PDF that the Help
// command opens. Runs at build time with the offscreen platform:
//   manualtool --input manual.md --output "Vantoro User Manual.pdf" --version 2010.5.19
// Screenshots are image references to files beside the Markdown file; a
// picture that is not there yet is left out of the PDF and named on stderr.

#include <QAbstractTextDocumentLayout>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <cstdio>
#include <memory>

namespace {

// main() swaps the marker for this plain word before the Markdown is parsed, since square brackets
// carry a meaning in Markdown. The word survives as the text of its own paragraph, by which main()
// finds the place again in the finished document.
const QString TocMarker = QStringLiteral("[[TOC]]");
const QString TocAnchor = QStringLiteral("VANTOROTABLEOFCONTENTS");
const QColor Accent(0x2b, 0x3f, 0x8f);
constexpr qreal FooterPt = 24; // room below the text for the page number

// Reports and nothing more: the caller decides whether to go on, as for a missing picture, or to
// end the run with code 1.
void warn(const QString &text)
{
    std::fprintf(stderr, "manualtool: %s\n", qPrintable(text));
}

/// Image references become absolute paths; those whose file is missing are dropped.
QString resolveImages(const QString &markdown, const QDir &base)
{
    // The target ends at the first space or closing parenthesis, so a reference with a title or a
    // space in its path does not match and passes through unchanged.
    static const QRegularExpression image(QStringLiteral(R"(!\[([^\]]*)\]\(([^)\s]+)\))"));
    QString out;
    qsizetype last = 0;
    auto it = image.globalMatch(markdown);
    while (it.hasNext()) {
        const auto m = it.next();
        out += markdown.mid(last, m.capturedStart() - last);
        const QString path = base.absoluteFilePath(m.captured(2));
        // The path is written as a file URL because styleBlocks() turns the image name back with
        // toLocalFile(). Both values go in through one arg() call, so a percent sign in the alt
        // text is not taken for a place to fill.
        if (QFileInfo::exists(path))
            out += QStringLiteral("![%1](%2)").arg(m.captured(1), QUrl::fromLocalFile(path).toString());
        else
            warn(QStringLiteral("screenshot not there yet, left out: %1").arg(m.captured(2)));
        last = m.capturedEnd();
    }
    // Copies the text after the last reference; with no reference at all, last is still 0 and the
    // whole text is returned.
    return out + markdown.mid(last);
}

// Positions count from the start of the document, not of the block. Changing formats moves no
// text, so they hold while a block is restyled.
struct Span {
    int position;
    int length;
    QTextCharFormat format;
};

// Takes a copy of the fragments before anything changes: setting a format can split or join
// fragments, which must not happen under a running block iterator.
QList<Span> spansOf(const QTextBlock &block)
{
    QList<Span> spans;
    for (auto it = block.begin(); !it.atEnd(); ++it)
        spans.append({it.fragment().position(), it.fragment().length(), it.fragment().charFormat()});
    return spans;
}

// setCharFormat() replaces the whole format instead of merging into it, so callers pass the span's
// own format with their changes made; a bare new one would lose links and italics.
void setSpanFormat(QTextDocument &doc, const Span &span, const QTextCharFormat &format)
{
    QTextCursor c(&doc);
    c.setPosition(span.position);
    c.setPosition(span.position + span.length, QTextCursor::KeepAnchor);
    c.setCharFormat(format);
}

// Works on a copy of the span's format, so whatever is not set here is kept. Levels past 4 share
// the last size: level 6 gives index qMin(6, 4) = 4, so 11 points. Entry 0 is a filler, as callers
// pass levels above 0.
QTextCharFormat headingFormat(QTextCharFormat cf, int level)
{
    static const qreal headingPt[] = {0, 20, 14.5, 12, 11};
    // The importer sizes headings by a relative adjustment that overrides
    // any point size; our own sizes take its place.
    cf.clearProperty(QTextFormat::FontSizeAdjustment);
    cf.setFontPointSize(headingPt[qMin(level, 4)]);
    cf.setFontWeight(QFont::Bold);
    cf.setForeground(level <= 2 ? Accent : QColor(0x22, 0x22, 0x22));
    return cf;
}

// Two units meet here: textWidth is in device pixels, while the lengths set on formats are in 1/96
// inch, with pt of them to a point. A margin of 12 * pt is 12 * 1.333 = 16 units.
void styleBlocks(QTextDocument &doc, qreal textWidth, qreal deviceScale, qreal pt)
{
    bool firstChapter = true;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        QTextCursor cursor(block);
        QTextBlockFormat bf = block.blockFormat();
        const int level = bf.headingLevel();
        if (level > 0) {
            for (const Span &span : spansOf(block))
                setSpanFormat(doc, span, headingFormat(span.format, level));
            cursor.setBlockCharFormat(headingFormat(block.charFormat(), level));
            bf.setTopMargin(level == 1 ? 0 : 12 * pt);
            bf.setBottomMargin((level == 1 ? 10 : 4) * pt);
            if (level == 1) {
                // Without this test the first chapter heading would also force a break and could
                // leave an empty page before it.
                if (!firstChapter)
                    bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
                firstChapter = false;
            }
            cursor.setBlockFormat(bf);
            // Headings end here, because the paragraph spacing below would overwrite the bottom
            // margin just set.
            continue;
        }
        // List items and table cells keep the spacing they were imported with, but pictures inside
        // them still reach the loop below.
        if (!block.textList() && !cursor.currentTable()) {
            bf.setBottomMargin(5 * pt);
            bf.setLineHeight(118, QTextBlockFormat::ProportionalHeight);
            cursor.setBlockFormat(bf);
        }
        // Pictures: at most four fifths of the text width, centred on their own line.
        for (const Span &span : spansOf(block)) {
            if (!span.format.isImageFormat())
                continue;
            QTextImageFormat image = span.format.toImageFormat();
            // Asks for the size without loading the picture. A file that cannot be read gives an
            // empty size and its image format is left as it is, which also keeps the division
            // below from meeting a zero width.
            const QSize natural = QImageReader(QUrl(image.name()).toLocalFile()).size();
            if (natural.isEmpty())
                continue;
            // Dividing by deviceScale turns device pixels into layout units. With the A4 margins
            // set in main() the text is about 3921 pixels wide, so the limit is 0.8 * 3921 / 6.25,
            // about 502 units: a picture of 1000 by 500 becomes 502 by 251, one 300 wide keeps its
            // size.
            const qreal w = qMin<qreal>(natural.width(), 0.8 * textWidth / deviceScale);
            image.setWidth(w);
            image.setHeight(natural.height() * w / natural.width());
            setSpanFormat(doc, span, image);
            bf.setAlignment(Qt::AlignHCenter);
            // Undoes the 118 percent set above, which on a line holding a picture would add 18
            // percent of the picture's height as blank space.
            bf.setLineHeight(100, QTextBlockFormat::ProportionalHeight);
            bf.setTopMargin(4 * pt);
            bf.setBottomMargin(10 * pt);
            cursor.setBlockFormat(bf);
        }
    }
}

/// Tables get thin grey rules, room in their cells and a shaded header row.
void styleTables(QTextDocument &doc, qreal pt)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        QTextTable *table = QTextCursor(block).currentTable();
        // The walk meets a table once for each block in it; this lets through the block that opens
        // the first cell, so each table is styled once.
        if (!table || table->cellAt(0, 0).firstPosition() != block.position())
            continue;
        QTextTableFormat tf = table->format();
        if (tf.border() == 0) // our own contents table
            continue;
        tf.setBorder(0.6 * pt);
        tf.setBorderBrush(QColor(0x9a, 0xa3, 0xd6));
        tf.setBorderCollapse(true);
        tf.setCellPadding(3 * pt);
        tf.setCellSpacing(0);
        tf.setTopMargin(3 * pt);
        tf.setBottomMargin(8 * pt);
        table->setFormat(tf);
        for (int col = 0; col < table->columns(); ++col) {
            QTextTableCell cell = table->cellAt(0, col);
            QTextCharFormat cf = cell.format();
            cf.setBackground(QColor(0xe4, 0xe7, 0xfb));
            cell.setFormat(cf);
        }
    }
}

// The block is kept beside the text because its page can be asked for only after the contents
// table has been inserted and the document laid out.
struct Heading {
    int level;
    QString text;
    QTextBlock block;
};

// Starts behind the given block, so headings before the marker, such as a title, stay out of the
// contents, as do those of level 3 and deeper.
QList<Heading> headingsAfter(const QTextBlock &start)
{
    QList<Heading> list;
    for (QTextBlock b = start.next(); b.isValid(); b = b.next()) {
        const int level = b.blockFormat().headingLevel();
        if (level == 1 || level == 2)
            list.append({level, b.text(), b});
    }
    return list;
}

/// Replaces the marker paragraph with a two-column table of the chapters
/// and sections; the page column is filled in once the pages are known.
QTextTable *insertContents(const QList<Heading> &headings, QTextBlock marker, qreal pt)
{
    QTextCursor cursor(marker);
    cursor.select(QTextCursor::BlockUnderCursor);
    cursor.removeSelectedText();
    // Gives the table a paragraph of its own, apart from the text before the marker. The marker
    // block is gone by now, so the headings have to be collected before this call.
    cursor.insertBlock();
    QTextTableFormat tf;
    tf.setBorder(0);
    tf.setCellPadding(1 * pt);
    tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    tf.setColumnWidthConstraints(
        {QTextLength(QTextLength::PercentageLength, 90), QTextLength(QTextLength::PercentageLength, 10)});
    // Row n belongs to headings[n], and main() relies on that when it fills in the pages. With no
    // headings, neither the loop here nor the one in main() runs.
    QTextTable *table = cursor.insertTable(int(headings.size()), 2, tf);
    for (int row = 0; row < headings.size(); ++row) {
        QTextCharFormat cf;
        cf.setFontPointSize(headings[row].level == 1 ? 11 : 10);
        cf.setFontWeight(headings[row].level == 1 ? QFont::Bold : QFont::Normal);
        QTextCursor title = table->cellAt(row, 0).firstCursorPosition();
        QTextBlockFormat indent;
        indent.setLeftMargin(headings[row].level == 1 ? 0 : 14 * pt);
        indent.setTopMargin(headings[row].level == 1 ? 5 * pt : 0);
        title.setBlockFormat(indent);
        title.insertText(headings[row].text, cf);
        QTextCursor page = table->cellAt(row, 1).firstCursorPosition();
        QTextBlockFormat right;
        right.setAlignment(Qt::AlignRight);
        // The same top margin as the title keeps the number level with it.
        right.setTopMargin(indent.topMargin());
        page.setBlockFormat(right);
        // Holds the place of the page number, so that the layout from which the pages are read
        // already has rows of full height. The number that replaces it takes over its format.
        page.insertText(QStringLiteral("000"), cf);
    }
    return table;
}

// The layout is one tall strip in device pixels, cut into pages of pageHeight. With a height of
// 5965, a heading at 13000 gives int(2.18) + 1 = page 3. The document must have its final page
// size first.
int pageOf(const QTextDocument &doc, const QTextBlock &block, qreal pageHeight)
{
    const QRectF r = doc.documentLayout()->blockBoundingRect(block);
    return int(r.top() / pageHeight) + 1;
}

} // namespace

// The order matters: style the imported text, insert the contents table, lay out, fill in page
// numbers, then paint a copy page by page. Painting goes to a partial file that takes the output's
// name at the very end, so a run that fails before then leaves an earlier PDF in place. Reported
// failures return 1.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("input"), QStringLiteral("Markdown source."), QStringLiteral("file")});
    parser.addOption({QStringLiteral("output"), QStringLiteral("PDF to write."), QStringLiteral("file")});
    parser.addOption({QStringLiteral("version"), QStringLiteral("Program version."), QStringLiteral("text")});
    parser.process(app);

    QFile source(parser.value(QStringLiteral("input")));
    if (!source.open(QIODevice::ReadOnly)) {
        warn(QStringLiteral("cannot read %1").arg(source.fileName()));
        return 1;
    }
    QString markdown = QString::fromUtf8(source.readAll());
    markdown.replace(QStringLiteral("@VERSION@"), parser.value(QStringLiteral("version")));
    markdown.replace(TocMarker, TocAnchor);
    markdown = resolveImages(markdown, QFileInfo(source.fileName()).absoluteDir());

    const QString output = parser.value(QStringLiteral("output"));
    const QString partial = output + QStringLiteral(".part");
    QPdfWriter writer(partial);
    writer.setTitle(QStringLiteral("Vantoro User Manual"));
    writer.setCreator(QStringLiteral("Vantoro"));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(22, 20, 22, 16), QPageLayout::Millimeter);
    writer.setResolution(600);

    // Measured after page size, margins and resolution are set, since it depends on all three. At
    // 600 dots per inch scale is 8.33 and deviceScale 6.25, and the footer takes 24 * 8.33 = 200
    // pixels from the page height.
    const QRectF paintRect = writer.pageLayout().paintRectPixels(writer.resolution());
    const qreal scale = writer.resolution() / 72.0; // device pixels per point
    const qreal deviceScale = writer.resolution() / 96.0;
    const QSizeF body(paintRect.width(), paintRect.height() - FooterPt * scale);

    QTextDocument doc;
    // Makes the layout measure text at the writer's resolution, so that line breaks and positions
    // are in the pixels that are painted later.
    doc.documentLayout()->setPaintDevice(&writer);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(10);
    doc.setDefaultFont(font);
    doc.setDocumentMargin(0);
    doc.setMarkdown(markdown);
    // Margins, borders and padding are laid out in 1/96 inch and scaled to the device.
    const qreal pt = 96.0 / 72.0;
    styleBlocks(doc, body.width(), deviceScale, pt);
    styleTables(doc, pt);

    // Stays invalid when the manual has no marker, and the contents are then skipped. If the word
    // stands in several paragraphs, the last one counts.
    QTextBlock marker;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (b.text().trimmed() == TocAnchor)
            marker = b;
    QTextTable *contents = nullptr;
    QList<Heading> headings;
    if (marker.isValid()) {
        headings = headingsAfter(marker);
        contents = insertContents(headings, marker, pt);
    }
    doc.setPageSize(body);
    doc.documentLayout()->documentSize(); // the whole layout, contents table included
    if (contents) {
        for (int row = 0; row < headings.size(); ++row) {
            QTextCursor cell = contents->cellAt(row, 1).firstCursorPosition();
            // Selects the placeholder so that insertText() replaces it instead of adding to it.
            cell.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            cell.insertText(QString::number(pageOf(doc, headings[row].block, body.height())));
        }
    }

    // Edits lay a document out only in part; a copy is laid out whole.
    const std::unique_ptr<QTextDocument> pagesDoc(doc.clone());
    // The copy has a layout object of its own, so it needs the same device and page size, or its
    // pages would not match the numbers in the contents.
    pagesDoc->documentLayout()->setPaintDevice(&writer);
    pagesDoc->setPageSize(body);

    QPainter painter(&writer);
    if (!painter.isActive()) {
        warn(QStringLiteral("cannot write %1").arg(partial));
        return 1;
    }
    QFont footerFont(font);
    footerFont.setPointSizeF(8.5);
    const int pages = pagesDoc->pageCount();
    for (int page = 0; page < pages; ++page) {
        // The writer begins on an open page, so a new one is needed only before the second and
        // later pages.
        if (page > 0)
            writer.newPage();
        painter.save();
        // Each page is a window on the tall strip. For index 2 and a height of 5965 the window
        // starts at 11930, and the painter moves up by as much. restore() takes back the shift and
        // the clip, so the footer is placed from the top of the page.
        const QRectF clip(0, page * body.height(), body.width(), body.height());
        painter.translate(0, -clip.top());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = clip;
        context.palette.setColor(QPalette::Text, Qt::black);
        painter.setClipRect(clip);
        pagesDoc->documentLayout()->draw(&painter, context);
        painter.restore();
        // The first page has no footer but is counted: the next one reads "Page 2".
        if (page > 0) {
            painter.setFont(footerFont);
            painter.setPen(QColor(0x66, 0x66, 0x66));
            const QRectF footer(0, body.height(), body.width(), FooterPt * scale);
            painter.drawLine(QPointF(0, footer.top() + 6 * scale),
                             QPointF(body.width(), footer.top() + 6 * scale));
            painter.drawText(footer.adjusted(0, 8 * scale, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             QStringLiteral("Vantoro User Manual"));
            painter.drawText(footer.adjusted(0, 8 * scale, 0, 0), Qt::AlignRight | Qt::AlignVCenter,
                             QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages));
        }
    }
    // Ending the painter completes the PDF, so it has to succeed before the partial file is
    // renamed.
    if (!painter.end()) {
        warn(QStringLiteral("cannot write %1").arg(partial));
        return 1;
    }
    // QFile::rename() does not replace an existing file, so the old one has to go first. When
    // there is none, remove() fails and nothing is lost.
    QFile::remove(output);
    if (!QFile::rename(partial, output)) {
        warn(QStringLiteral("cannot write %1").arg(output));
        return 1;
    }
    return 0;
}
