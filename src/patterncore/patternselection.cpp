#include "patterncore/patternselection.h"

#include "patterncore/datasource.h"
#include "patterncore/patternqueries.h"

namespace vantoro::selection {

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
