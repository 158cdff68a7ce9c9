#include "controlsui/teachresultdialog.h"

#include "controlscore/controlcommands.h"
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
    : TeachResultDialog(TeachResult{pattern, int(figures.size()), 0, figures}, parent)
{
}

QString TeachResultDialog::speedNote(int speedPercent)
{
    if (speedPercent == 0)
        return QString();
    const QString speed =
        (speedPercent > 0 ? QStringLiteral("+") : QString()) + QString::number(speedPercent);
    return QStringLiteral("Flown at speed %1 %: each time is stored as it is at 0 %, so that calling at "
                          "%1 % comes at the pace you flew.")
        .arg(speed);
}

TeachResultDialog::TeachResultDialog(const TeachResult &run, QWidget *parent) : QDialog(parent), m_run(run)
{
    const QString &pattern = run.pattern;
    const QVector<TaughtFigure> &figures = run.figures;
    const bool converted = run.speedPercent != 0;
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
    if (converted) {
        auto *speed = new QLabel(speedNote(run.speedPercent));
        speed->setObjectName(QStringLiteral("lblTeachSpeed"));
        speed->setWordWrap(true);
        layout->addWidget(speed);
    }
    auto *keys = new QLabel(QStringLiteral("Save, or \"%1\" from the transmitter or the keyboard, keeps the "
                                           "checked times.")
                                .arg(commandTitle(Command::TeachStartStop)));
    keys->setObjectName(QStringLiteral("lblTeachSaveKey"));
    keys->setWordWrap(true);
    layout->addWidget(keys);

    QStringList headers{QStringLiteral("Figure"), QStringLiteral("Stored (s)"),
                        QStringLiteral("Measured (s)")};
    if (converted)
        headers << QStringLiteral("At 0 % (s)");
    m_table = new QTableWidget(int(figures.size()), int(headers.size()), this);
    m_table->setObjectName(QStringLiteral("grdTeachResult"));
    m_table->setHorizontalHeaderLabels(headers);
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
        const bool differs = !f.stored || std::abs(*f.stored - f.toStore) >= 0.5;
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
        if (converted)
            m_table->setItem(r, 3, readOnly(QString::number(f.toStore, 'f', 1), right));
    }
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->resizeColumnToContents(1);
    m_table->resizeColumnToContents(2);
    if (converted)
        m_table->resizeColumnToContents(3);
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

bool TeachResultDialog::saveChecked(QString *error)
{
    if (m_save && !m_save(chosen(), error))
        return false;
    accept();
    return true;
}

void TeachResultDialog::save()
{
    QString error;
    if (saveChecked(&error))
        return;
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
