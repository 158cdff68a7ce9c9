#include "testsupport.h"

using namespace vantoro::winsvc;

namespace vantoro::test {

MessageBoxRecorder::MessageBoxRecorder()
{
    msgbox::setHandler([this](const msgbox::Request &r) {
        boxes.append(r);
        if (r.checkBoxChecked && !r.checkBoxText.isEmpty())
            *r.checkBoxChecked = !ticks.isEmpty() && ticks.takeFirst();
        if (!answers.isEmpty())
            return answers.takeFirst();
        if (r.buttons == msgbox::Buttons::YesNoCancel)
            return msgbox::Answer::Cancel;
        if (r.buttons == msgbox::Buttons::YesNo)
            return r.defaultNo ? msgbox::Answer::No : msgbox::Answer::Yes;
        return msgbox::Answer::Ok;
    });
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    msgbox::setHandler({});
}

QStringList MessageBoxRecorder::texts() const
{
    QStringList out;
    for (const auto &b : boxes)
        out << b.text;
    return out;
}

} // namespace vantoro::test
