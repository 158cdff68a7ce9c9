#pragma once

#include "tempprogramfolder.h"
#include "winsvc/messagebox.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vantoro::test {

/// Records every message box instead of showing it, and answers with the
/// queued answers (Ok / the default button when none is queued); a box with
/// a check box has it ticked as the queued ticks say (not when none is queued).
class MessageBoxRecorder
{
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    QList<winsvc::msgbox::Request> boxes;
    QList<winsvc::msgbox::Answer> answers;
    QList<bool> ticks;
    QStringList texts() const;
};

} // namespace vantoro::test
