#pragma once

#include <QString>

class QWidget;

namespace vantoro::exchangeui {

/// When the pattern database `path` is an Access database, offers to convert
/// it and, on Yes, converts it and reports what was done. Nothing is read
/// but the file's header unless the user agrees. Returns true when the file
/// was converted.
bool offerAccessConversion(QWidget *parent, const QString &path);

} // namespace vantoro::exchangeui
