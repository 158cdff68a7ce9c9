#include "controlsui/teachresultdialog.h"

#include "winsvc/messagebox.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace vantoro::controls {

namespace {
QTableWidgetItem *readOnly(const QString &text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    item->setTextAlignment(align);
    return item;
}
} // namespace

TeachResultDialog::TeachResultDialog(const QString &pattern, const QVector<TaughtFigure> &figures,
                                     QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTeachResult"));
    setWindowTitle(QStringLiteral("Teach Timings"));
    // The last tap comes while the simulator has the keyboard: it keeps it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(
        QStringLiteral("%1: the durations you flew. Check the figures whose time to keep.").arg(pattern));
    intro->setTextFormat(Qt::PlainText); // the pattern's name may come from an imported file
    intro->setWordWrap(true);
    layout->addWidget(intro);

    m_table = new QTableWidget(int(figures.size()), 3, this);
    m_table->setObjectName(QStringLiteral("grdTeachResult"));
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("Figure"), QStringLiteral("Stored (s)"), QStringLiteral("Measured (s)")});
    m_table->verticalHeader()->setVisible(false);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    for (int r = 0; r < figures.size(); ++r) {
        const TaughtFigure &f = figures[r];
        auto *figure =
            new QTableWidgetItem(f.text.isEmpty() ? QStringLiteral("(figure %1)").arg(r + 1) : f.text);
        figure->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // Checked where the measured time differs from the stored one, unless
        // it is too far off to be right: that one is marked and left to the pilot.
        const bool differs = !f.stored || std::lround(*f.stored) != f.measured;
        figure->setCheckState(differs && f.isPlausible() ? Qt::Checked : Qt::Unchecked);
        m_table->setItem(r, 0, figure);
        m_table->setItem(
            r, 1, readOnly(f.stored ? QString::number(std::lround(*f.stored)) : QStringLiteral("-"), right));
        QTableWidgetItem *measured = readOnly(QString::number(f.measured), right);
        if (!f.isPlausible()) {
            measured->setText(QString::number(f.measured) + QStringLiteral(" (?)"));
            measured->setToolTip(
                QStringLiteral("Below half or above twice the stored time: a missed or extra tap?"));
            measured->setBackground(QColor(255, 214, 153));
            measured->setForeground(QColor(Qt::black));
        }
        m_table->setItem(r, 2, measured);
    }
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->resizeColumnToContents(1);
    m_table->resizeColumnToContents(2);
    m_table->setMinimumWidth(380);
    // Room for every row up to a long schedule's worth; more scroll.
    constexpr int RowsShown = 16;
    m_table->setMinimumHeight(m_table->horizontalHeader()->sizeHint().height() + 2 * m_table->frameWidth() +
                              m_table->verticalHeader()->defaultSectionSize() *
                                  qMin(int(figures.size()), RowsShown));
    layout->addWidget(m_table);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &TeachResultDialog::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    buttons->button(QDialogButtonBox::Save)->setFocus();
}

void TeachResultDialog::save()
{
    QString error;
    if (!m_save || m_save(chosen(), &error)) {
        accept();
        return;
    }
    msgbox::show(
        this,
        QStringLiteral("The timings could not be saved: %1\n\nThe pattern keeps the durations it had. "
                       "Press Save to try again, or Cancel to drop the timings.")
            .arg(error),
        QStringLiteral("Teach Timings"), msgbox::Icon::Critical);
}

void TeachResultDialog::showAside()
{
    setWindowModality(Qt::NonModal);
    show();
}

QVector<bool> TeachResultDialog::chosen() const
{
    QVector<bool> out;
    for (int r = 0; r < m_table->rowCount(); ++r)
        out.append(m_table->item(r, 0)->checkState() == Qt::Checked);
    return out;
}

} // namespace vantoro::controls
