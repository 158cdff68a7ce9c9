#include "patterncore/patternselection.h"

#include "patterncore/datasource.h"
#include "patterncore/patternqueries.h"
#include "patterncore/patternschema.h"

namespace vantoro::selection {

QStringList readPatternNames(DataSource &data1,
                             const std::function<void(const patternerror::Failure &)> &report)
{
    QStringList names;
    for (;;) {
        bool ok = false;
        const bool end = data1.atEnd(&ok);
        if (!ok) {
            report(data1.lastError());
            break;
        }
        if (end)
            break;
        const QVariant name = data1.field(schema::steps::Pattern, &ok);
        if (!ok)
            report(data1.lastError());
        else if (name.isNull())
            report(patternerror::make(patternerror::NullPatternName));
        else
            names << name.toString();
        data1.moveNext();
    }
    return names;
}

bool selectPattern(DataSource &data1, const QString &choice)
{
    if (choice == AllPatterns)
        data1.setRecordSource(queries::AllSteps);
    else
        data1.setRecordSource(queries::OnePatternSteps, {choice});
    return data1.refresh();
}

StartChoice startChoice(const QString &text, const QString &loaded, const QStringList &listed)
{
    if (text == Prompt || text == AllPatterns || text == loaded)
        return StartChoice::AsLoaded;
    return listed.contains(text) ? StartChoice::SelectFirst : StartChoice::NoPattern;
}

} // namespace vantoro::selection
