#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace vantoro::winsvc {

/// The program's modal message boxes, behind one seam that tests can answer.
namespace msgbox {

enum class Icon { None, Critical, Exclamation, Information, Question };
enum class Buttons { Ok, YesNo, YesNoCancel };
enum class Answer { Ok, Yes, No, Cancel };

struct Request {
    QString text;
    QString title; ///< already resolved: the program's title when the caller gave none
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    bool defaultNo = false; ///< with YesNo: No is the default button
    /// Captions for Yes, No and Cancel in this order; empty ones keep the standard caption.
    QStringList buttonTexts;
    /// A check box under the text with this caption (none when empty); whether
    /// it was ticked goes to `*checkBoxChecked`.
    QString checkBoxText;
    bool *checkBoxChecked = nullptr;
};

/// The program's title, shown on boxes without a title of their own.
QString programTitle();

/// Shows a modal box and returns the user's answer. An empty title means the
/// program's title.
Answer show(QWidget *parent, const QString &text, const QString &title = QString(), Icon icon = Icon::None,
            Buttons buttons = Buttons::Ok, bool defaultNo = false);

/// Shows a modal box with Yes, No and Cancel captioned `buttonTexts` (in
/// this order); Cancel is the default and the Escape key's answer.
Answer ask(QWidget *parent, const QString &text, const QString &title, Icon icon,
           const QStringList &buttonTexts);
/// The same with a check box captioned `checkBoxText` under the text, not
/// ticked at first; `*checked` says whether the user ticked it.
Answer ask(QWidget *parent, const QString &text, const QString &title, Icon icon,
           const QStringList &buttonTexts, const QString &checkBoxText, bool *checked);

/// Tests: every box goes to `handler` instead of the screen. An empty handler restores real boxes.
using Handler = std::function<Answer(const Request &)>;
void setHandler(Handler handler);

} // namespace msgbox
} // namespace vantoro::winsvc
