#pragma once

#include "core/appstate.h"
#include "patterncore/patternerrors.h"

#include <QString>
#include <QVector>
#include <optional>

/// The pattern caller window's settings file: one line of ten comma-separated
/// fields (place and size in twips, then the window's options).
namespace vantoro::patterncore::patternsettings {

inline const QString FileName = QStringLiteral("RC Pattern Settings.txt");

/// The lowest and highest opacity the window's opacity slider offers.
constexpr qint16 MinimumAlpha = 50;
constexpr qint16 MaximumAlpha = 255;

/// The fields as read from the line. A field that is missing or does not
/// convert is empty and leaves its setting as it was.
struct Fields {
    std::optional<qint32> top;  ///< outer top edge, twips
    std::optional<qint32> left; ///< outer left edge, twips
    std::optional<int> width;   ///< outer width, twips (a whole, non-negative number)
    std::optional<int> height;
    std::optional<bool> translucent;
    std::optional<bool> onTop;
    std::optional<qint16> speedPercent;
    std::optional<bool> showAresti;
    std::optional<bool> followedBy;
    std::optional<qint16> alpha;
};

/// A read line: its fields, and the failures to report, in field order.
struct ReadLine {
    Fields fields;
    QVector<patternerror::Failure> failures;
};

/// Splits the line at every "," and converts each field by its read form. A
/// missing field, one that does not convert, a size that is no whole
/// non-negative number and an opacity above the slider's range are reported.
ReadLine parse(const QString &line);

/// Sets the options of fields 5 to 10 that converted; an opacity below the
/// slider's range is raised to its lowest value.
void applyOptions(const Fields &fields, core::AppState &state);

/// What the window writes when it closes.
struct Values {
    float top = 0;
    float left = 0;
    float width = 0;
    float height = 0;
    bool translucent = false;
    bool onTop = false;
    qint16 speedPercent = 0;
    bool showAresti = false;
    bool followedBy = false;
    qint16 alpha = 0;
};

/// The values to write for a window at `top`, `left` with the outer size
/// `width` x `height` (twips), with the options as `state` holds them.
Values values(const core::AppState &state, float top, float left, float width, float height);

/// The settings line, for example " 855, 165, 9000, 5000,True,False,-20,True,False,180".
QString format(const Values &values);

} // namespace vantoro::patterncore::patternsettings
