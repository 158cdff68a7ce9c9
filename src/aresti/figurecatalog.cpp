#include "aresti/figurecatalog.h"

namespace vantoro::aresti {

using Exit = Figure::Exit;

// Our own drawings of the figures as the starter schedules fly them, one per
// figure (not per family): entry attitude and end as flown, every roll, snap
// and spin on its line. Flown from left to right unless they start with a
// heading; lines are about two units long, loops have a radius of one; see
// figurescript.h for the tokens. A "Q" marks a line whose rolls our sources
// do not give. The counts after the exit are the rolls (rolling-circle rolls
// included), snaps and spins the figure flies, which the tests hold the
// drawing to.
const QVector<Figure> &FigureCatalog::figures()
{
    static const QVector<Figure> list = {
        {QStringLiteral("Takeoff"), QStringLiteral("G2 P45:0.6 L1.6"), Exit::Climbing, 0, 0, 0},
        {QStringLiteral("Straight Flight Out"), QStringLiteral("L4"), Exit::Same, 0, 0, 0},
        {QStringLiteral("Half Reverse Cuban Eight"), QStringLiteral("L0.4 P45 L0.8 R1/2 L0.8 P225:0.9 L0.6"),
         Exit::Reversed, 1, 0, 0},
        {QStringLiteral("Straight Flight Back"), QStringLiteral("A180 L4"), Exit::Same, 0, 0, 0},
        {QStringLiteral("Immelmann Turn"), QStringLiteral("L0.6 P180 R1/2 L0.8"), Exit::Reversed, 1, 0, 0},
        {QStringLiteral("45 Degree Down Line"), QStringLiteral("L0.6 N45 L2 P45 L0.6"), Exit::Same, 0, 0, 0},
        {QStringLiteral("Box Exit and Re-entry"), QStringLiteral("L1.5 T L1.5"), Exit::Reversed, 0, 0, 0},
        {QStringLiteral("One Horizontal Roll"), QStringLiteral("L1.2 R L1.2"), Exit::Same, 1, 0, 0},
        {QStringLiteral("Stall Turn"), QStringLiteral("L0.6 P90 L2 H L2.6 P90 L0.6"), Exit::Reversed, 0, 0,
         0},
        {QStringLiteral("45 Degree Up Line"), QStringLiteral("L0.6 P45 L2 N45 L0.6"), Exit::Same, 0, 0, 0},
        {QStringLiteral("Split S"), QStringLiteral("L0.6 R1/2 P180 L0.6"), Exit::Reversed, 1, 0, 0},
        {QStringLiteral("Double Immelmann"), QStringLiteral("L0.6 P180 R1/2 L0.6 P180 R1/2 L0.6"), Exit::Same,
         2, 0, 0},
        {QStringLiteral("Two Inside Loops"), QStringLiteral("L0.6 P360 L0.4 P360 L0.6"), Exit::Same, 0, 0, 0},
        {QStringLiteral("Two Point Roll"), QStringLiteral("L1.2 R2x2 L1.2"), Exit::Same, 1, 0, 0},
        {QStringLiteral("Half Cuban Eight"), QStringLiteral("L0.4 P225:0.9 L0.6 R1/2 L0.6 P45 L0.4"),
         Exit::Reversed, 1, 0, 0},
        {QStringLiteral("Triangular Loop"), QStringLiteral("L1.4 P135 L2 P90 L2 P135 L3.6"), Exit::Same, 0, 0,
         0},
        {QStringLiteral("Landing"), QStringLiteral("A315 L1.6 P45:0.6 G2"), Exit::Landed, 0, 0, 0},
        {QStringLiteral("Triangle from Inverted"), QStringLiteral("I L1 P45 L2 P135 L2.8 P135 L2 P45 L1"),
         Exit::Same, 0, 0, 0},
        {QStringLiteral("Half Square from Inverted"),
         QStringLiteral("I L0.8 P90 L2 P90 L0.8"),
         Exit::Reversed,
         0,
         0,
         0,
         {},
         QStringLiteral("AMA Intermediate 2024 as PyFlightCoach FlightAnalysis "
                        "builders/schedules/AMA_Intermediate2024.py gives it:\nfrom the top, inverted entry, "
                        "pulled down through two quarter loops, upright exit.")},
        {QStringLiteral("Two Horizontal Rolls"), QStringLiteral("L1 R R L1"), Exit::Same, 2, 0, 0},
        {QStringLiteral("Square on Corner"), QStringLiteral("L1 P45 L1.4 P90 L1.4 P90 L1.4 P90 L1.4 P45 L1"),
         Exit::Same, 0, 0, 0},
        {QStringLiteral("Humpty Bump"), QStringLiteral("L0.6 P90 L0.75 R1/2 L0.75 P180:0.5 L2 P90 L0.6"),
         Exit::Reversed, 1, 0, 0},
        {QStringLiteral("Half Square on Corner"), QStringLiteral("L0.6 P45 L1.6 P90 L1.6 P45 L0.6"),
         Exit::Reversed, 0, 0, 0},
        {QStringLiteral("Cuban Eight from Inverted"),
         QStringLiteral("I L0.4 P225:0.9 L0.1 R1/2 L1.2 P270:0.9 L0.1 R1/2 L1.2 P45 L1.2"),
         Exit::Same,
         2,
         0,
         0,
         {},
         QStringLiteral("AMA Intermediate 2024 as PyFlightCoach FlightAnalysis "
                        "builders/schedules/AMA_Intermediate2024.py gives it:\ninverted entry at mid height, "
                        "both loops downward, a half roll on each 45 degree up-line.\nWhere on its line each "
                        "half roll sits is not given; drawn early on the line, clear of the crossing.")},
        {QStringLiteral("Figure 6 from Inverted"),
         QStringLiteral("I L0.6 P270:0.8 L2 N90 L0.6"),
         Exit::Reversed,
         0,
         0,
         0,
         {},
         QStringLiteral(
             "AMA Intermediate 2024 as PyFlightCoach FlightAnalysis "
             "builders/schedules/AMA_Intermediate2024.py gives it:\ninverted entry at mid height, pulled "
             "three-quarter loop downward, vertical up-line, pushed to level at the top, no roll.")},
        {QStringLiteral("Vertical Downline"), QStringLiteral("L0.6 N90 L2.4 P90 L0.6"), Exit::Same, 0, 0, 0},
        {QStringLiteral("Top Hat"), QStringLiteral("L0.6 P90 L0.55 R1/2 L0.55 P90 L1.2 P90 L1.6 P90 L0.6"),
         Exit::Reversed, 1, 0, 0},
        {QStringLiteral("Figure Z"), QStringLiteral("L0.8 P135:0.5 L2 N135:0.5 L0.8"), Exit::Same, 0, 0, 0},
        {QStringLiteral("Triangle with Roll"),
         QStringLiteral("I L1 P45 L2 P135 L1.15 R L1.15 P135 L2 P45 L0.5 Q"),
         Exit::Same,
         1,
         0,
         0,
         {},
         QStringLiteral("AMA Advanced 2024-25 #1, from its published name; no machine-readable source was "
                        "found for this class.\nThe \"?\" on its exit line: drawn from an inverted entry "
                        "with pulled loops and a full roll on the base it leaves inverted at the top, but "
                        "the half square after it (#2) is drawn from an upright entry at the bottom;\nwhich "
                        "of the two differs from the published sequence is not known.")},
        {QStringLiteral("Half Square with Roll"),
         QStringLiteral("L0.6 P90 L0.75 R L0.75 P90 L0.35 Q"),
         Exit::Reversed,
         1,
         0,
         0,
         {},
         QStringLiteral(
             "AMA Advanced and Masters 2024-25 #2, from its published name; no machine-readable source was "
             "found for this class.\nThe \"?\" on its exit line: drawn it leaves inverted at the top, but "
             "the square on corner after it (#3) is drawn from upright at the bottom, in both "
             "classes;\nwhich of the two differs from the published sequence is not known.")},
        {QStringLiteral("Square Loop on Corner with Rolls"),
         QStringLiteral("Q L0.5 P45 L0.45 R L0.45 P90 L1.4 P90 L0.45 R L0.45 P90 L1.4 P45 L1"),
         Exit::Same,
         2,
         0,
         0,
         {},
         QStringLiteral(
             "AMA Advanced and Masters 2024-25 #3, from its published name; no machine-readable source was "
             "found for this class.\nThe \"?\" on its entry line: it is drawn from upright at the bottom, "
             "but the half square before it (#2) leaves inverted at the top, in both classes;\nwhich of the "
             "two differs from the published sequence is not known.")},
        {QStringLiteral("Figure 9"),
         QStringLiteral("L0.6 P90 L2 N270:0.8 L0.7 Q"),
         Exit::Reversed,
         0,
         0,
         0,
         {},
         QStringLiteral("AMA Advanced 2024-25 #4, from its published name; no machine-readable source was "
                        "found for this class.\nThe \"?\" on its exit line: drawn with its three-quarter "
                        "loop pushed it leaves inverted, but the four point roll after it (#5) is drawn "
                        "upright;\nwhich of the two differs from the published sequence is not known.")},
        {QStringLiteral("Four Point Roll"),
         QStringLiteral("Q L0.45 R4x4 L0.95"),
         Exit::Same,
         1,
         0,
         0,
         {},
         QStringLiteral(
             "AMA Advanced 2024-25 #5, from its published name; no machine-readable source was found for "
             "this class.\nThe \"?\" on its entry line: it is drawn upright, but the figure 9 before it (#4) "
             "leaves inverted;\nwhich of the two differs from the published sequence is not known.")},
        {QStringLiteral("Humpty with Half Roll"),
         QStringLiteral("L0.6 P90 L0.75 R1/2 L0.75 P180:0.5 L2 P90 L0.6"), Exit::Reversed, 1, 0, 0},
        {QStringLiteral("Roll Loop Roll"), QStringLiteral("L0.6 R L0.3 P360 L0.3 R L0.6"), Exit::Same, 2, 0,
         0},
        {QStringLiteral("Half Cloverleaf"),
         QStringLiteral("Q L0.35 P90 L2 P270:0.7 L2.8 P270:0.7 L2 P90 L0.6"),
         Exit::Same,
         0,
         0,
         0,
         {},
         QStringLiteral(
             "AMA Advanced 2024-25 #11, from its published name; no machine-readable source was found for "
             "this class.\nThe \"?\" on its entry line: it is drawn from upright at the bottom, but the half "
             "square on corner before it (#10, whose picture Intermediate shares and joins) leaves inverted "
             "at the top;\nwhich of the two differs from the published sequence is not known.")},
        {QStringLiteral("Reverse Figure Et"),
         QStringLiteral("L0.6 P90 L0.75 R1/2 L0.75 P225:0.7 L2 P45 L0.6"), Exit::Reversed, 1, 0, 0},
        {QStringLiteral("Two Turn Spin"), QStringLiteral("L1.4 Sp2 L2 P90 L0.6"), Exit::Same, 0, 0, 1},
        {QStringLiteral("Figure Z with Roll"), QStringLiteral("L0.8 P135:0.5 L0.75 R L0.75 N135:0.5 L0.8"),
         Exit::Same, 1, 0, 0},
        {QStringLiteral("Comet"), QStringLiteral("L0.6 N45 L0.75 R1/2 L0.75 N270:0.8 L2 P45 L0.6"),
         Exit::Reversed, 1, 0, 0},
        {QStringLiteral("Figure S"), QStringLiteral("L0.6 P180:0.8 L0.1 N180:0.8 L0.6"), Exit::Same, 0, 0, 0},
        {QStringLiteral("Triangle with Quarter Rolls"),
         QStringLiteral("I L1 P45 L2 P135 L0.55 R1/4 L0.2 R1/4 L0.55 N135 L2 N45 L1"), Exit::Same, 2, 0, 0},
        {QStringLiteral("Figure 9 with Roll"),
         QStringLiteral("L0.6 P90 L0.4 R L1.1 N270:0.8 L0.7 Q"),
         Exit::Reversed,
         1,
         0,
         0,
         {},
         QStringLiteral("AMA Masters 2024-25 #4, from its published name; no machine-readable source was "
                        "found for this class.\nThe \"?\" on its exit line: drawn with its three-quarter "
                        "loop pushed it leaves inverted, but the roll combination after it (#5) is drawn "
                        "upright;\nwhich of the two differs from the published sequence is not known.")},
        {QStringLiteral("Roll Combination"),
         QStringLiteral("Q L0.4 R1/2 L0.1 R L0.1 R1/2 L0.9"),
         Exit::Same,
         3,
         0,
         0,
         {},
         QStringLiteral(
             "AMA Masters 2024-25 #5, from its published name; no machine-readable source was found for this "
             "class.\nThe \"?\" on its entry line: it is drawn upright, but the figure 9 before it (#4) "
             "leaves inverted;\nwhich of the two differs from the published sequence is not known.")},
        {QStringLiteral("Humpty with Half Rolls"),
         QStringLiteral("L0.6 P90 L0.75 R1/2 L0.75 P180:0.5 L0.75 R1/2 L0.75 N90 L0.35 Q"),
         Exit::Reversed,
         2,
         0,
         0,
         {},
         QStringLiteral("AMA Masters 2024-25 #8, from its published name; no machine-readable source was "
                        "found for this class.\nThe \"?\" on its exit line: drawn with its last quarter loop "
                        "pushed it leaves inverted, but the loop after it (#9) is drawn from an upright "
                        "entry;\nwhich of the two differs from the published sequence is not known.")},
        {QStringLiteral("Loop with Integrated Rolls"),
         QStringLiteral("Q L0.35 P135:1 R1/2 N90:1 -R1/2 P135:1 L0.6"),
         Exit::Same,
         2,
         0,
         0,
         {},
         QStringLiteral(
             "AMA Masters 2024-25 #9, from its published name; no machine-readable source was found for this "
             "class.\nThe \"?\" on its entry line: it is drawn from an upright entry, but the humpty before "
             "it (#8) leaves inverted;\nwhich of the two differs from the published sequence is not known.")},
        {QStringLiteral("Half Square on Corner with Rolls"),
         QStringLiteral("L0.6 P45 L0.55 R1/2 L0.55 N90 L0.55 R1/2 L0.55 P45 L0.35 Q"),
         Exit::Reversed,
         2,
         0,
         0,
         {},
         QStringLiteral("AMA Masters 2024-25 #10, from its published name; no machine-readable source was "
                        "found for this class.\nThe \"?\" on its exit line: drawn it leaves inverted at the "
                        "top, but the half cloverleaf after it (#11) is drawn from upright at the "
                        "bottom;\nwhich of the two differs from the published sequence is not known.")},
        {QStringLiteral("Half Cloverleaf with Rolls"),
         QStringLiteral("Q L0.35 P90 L0.75 R L0.75 P270:0.7 L2.8 P270:0.7 L0.75 R L0.75 P90 L0.6"),
         Exit::Same,
         2,
         0,
         0,
         {},
         QStringLiteral("AMA Masters 2024-25 #11, from its published name; no machine-readable source was "
                        "found for this class.\nThe \"?\" on its entry line: it is drawn from upright at the "
                        "bottom, but the half square on corner before it (#10) leaves inverted at the "
                        "top;\nwhich of the two differs from the published sequence is not known.")},
        {QStringLiteral("Reverse Figure Et with Rolls"),
         QStringLiteral("L0.6 P90 L0.3 R L1.2 N225:0.7 L0.3 R L1.2 N45 L0.35 Q"),
         Exit::Reversed,
         2,
         0,
         0,
         {},
         QStringLiteral(
             "AMA Masters 2024-25 #12, from its published name; no machine-readable source was found for "
             "this class.\nThe \"?\" on its exit line: drawn with its loops pushed it leaves inverted, but "
             "the spin after it (#13, whose picture Advanced shares and joins) is drawn from upright "
             "flight;\nwhich of the two differs from the published sequence is not known.")},
        {QStringLiteral("Figure Z with Snap"), QStringLiteral("L0.8 P135:0.5 L0.75 S L0.75 N135:0.5 L0.8"),
         Exit::Same, 0, 1, 0},
        {QStringLiteral("Comet with Rolls"),
         QStringLiteral("L0.6 N45 L0.3 R1/2 L1.2 N270:0.8 L1.2 R L0.3 P45 L0.6"), Exit::Reversed, 2, 0, 0},
        {QStringLiteral("Figure S with Roll"), QStringLiteral("L0.6 P180:0.8 L0.2 R L0.2 N180:0.8 L0.6"),
         Exit::Same, 1, 0, 0},
        {QStringLiteral("P-25 Triangle"),
         QStringLiteral("I L0.8 P45 L0.8 R2x4 L0.8 N135 L1.2 R L1.2 N135 L0.8 R2x4 L0.8 P45 L0.8"),
         Exit::Same, 3, 0, 0},
        {QStringLiteral("P-25 Half Square"), QStringLiteral("I L0.8 P90 L0.9 R L0.9 P90 L0.8"),
         Exit::Reversed, 1, 0, 0},
        {QStringLiteral("P-25 Square on Corner"),
         QStringLiteral(
             "L0.6 P45 L0.5 R1/2 L0.5 N90 L0.5 R1/2 L0.5 P90 L0.5 R1/2 L0.5 N90 L0.5 R1/2 L0.5 P45 L0.6"),
         Exit::Same, 4, 0, 0},
        {QStringLiteral("P-25 Figure P"), QStringLiteral("L0.6 P90 L0.6 R1/2 L0.6 P270:0.8 L1"),
         Exit::Reversed, 1, 0, 0},
        {QStringLiteral("P-25 Roll Combination"), QStringLiteral("L1 R3x4 -R3x4 L1"), Exit::Same, 2, 0, 0},
        {QStringLiteral("P-25 Stall Turn"), QStringLiteral("L0.6 P90 L2 H L0.9 R1/2 L0.9 N90 L0.6"),
         Exit::Reversed, 1, 0, 0},
        {QStringLiteral("P-25 Double Immelmann"),
         QStringLiteral("I L0.6 R L0.3 N180 L0.2 R1/4 L0.6 -R1/4 L0.2 N180 L0.3 R1/2 L0.6"), Exit::Same, 4, 0,
         0},
        {QStringLiteral("P-25 Humpty"),
         QStringLiteral("L0.6 P90 L0.4 R1/2 L0.1 -R1/2 L0.4 N180:0.4 L0.6 R1/2 L0.6 P90 L0.6"),
         Exit::Reversed, 3, 0, 0},
        {QStringLiteral("P-25 Loop"), QStringLiteral("L0.6 P135:1 R1/2 N90:1 -R1/2 P135:1 L0.6"), Exit::Same,
         2, 0, 0},
        {QStringLiteral("P-25 Half Square on Corner"),
         QStringLiteral("L0.6 P45 L0.6 R1/2 L0.6 N90 L0.6 R1/2 L0.6 P45 L0.6"), Exit::Reversed, 2, 0, 0},
        {QStringLiteral("P-25 Half Cloverleaf"),
         QStringLiteral("I L0.6 P90 L0.5 R1/2 L0.5 N270:0.8 L0.5 R1/2 L0.5 P270:0.8 L0.5 R1/2 L0.5 N90 L0.6"),
         Exit::Same, 3, 0, 0},
        {QStringLiteral("P-25 Figure Et"),
         QStringLiteral("L0.6 N45 L0.8 R1/2 L0.8 P225:0.8 L0.6 R2x4 L0.6 P90 L0.6"), Exit::Reversed, 2, 0, 0},
        {QStringLiteral("P-25 Spin"), QStringLiteral("I L1.2 Sp2 L0.8 R1/2 L0.8 P90 L0.8"), Exit::Same, 1, 0,
         1},
        {QStringLiteral("P-25 Top Hat"), QStringLiteral("L0.6 P90 L0.5 R2x4 L0.5 P90 L1 P90 L1.5 P90 L0.6"),
         Exit::Reversed, 1, 0, 0, QStringLiteral("L0.6 P90 L0.6 R1/4 L0.6 X L0.6 -R1/4 L0.6 P90 L0.6")},
        {QStringLiteral("P-25 Figure Z"), QStringLiteral("L0.8 P135:0.5 L0.7 S L0.7 N135:0.5 L0.8"),
         Exit::Same, 0, 1, 0},
        {QStringLiteral("P-25 Comet"),
         QStringLiteral("L0.6 N45 L0.6 R2x4 L0.6 N270:0.8 L0.6 R L0.6 P45 L0.6"), Exit::Reversed, 2, 0, 0},
        {QStringLiteral("P-25 Figure S"), QStringLiteral("L0.6 P135:0.7 R1/4 K45:0.7 J180:0.7 R1/4 L0.6"),
         Exit::Same, 2, 0, 0},
        {QStringLiteral("F-25 Square Loop"),
         QStringLiteral(
             "L0.6 P45 R1/4 L0.6 K45 R1/2 K45 L0.6 K45 R1/2 K45 L0.6 K45 R1/2 K45 L0.6 K45 -R1/4 L0.6"),
         Exit::Same,
         5,
         0,
         0,
         {},
         QStringLiteral(
             "F-25 #1 as PyFlightCoach FlightAnalysis src/flightanalysis/builders/schedules/f3a_f25.py at "
             "1fc5487d3d31a5fb2eede78ed2732ef129502f0b gives it:\ncentre, upright at the bottom heading "
             "upwind; a quarter roll into knife-edge in the first eighth loop, a half roll in each of "
             "the\nthree knife-edge corners, a quarter roll the other way in the last eighth loop, so it "
             "leaves inverted (#2 starts inverted).\nDrawn with the first and last quarter rolls on the "
             "lines beside those eighth loops.")},
        {QStringLiteral("F-25 Figure P"),
         QStringLiteral("I L0.6 N90 L0.5 R L0.1 -R1/2 L0.5 N270:0.8 L1"),
         Exit::Reversed,
         2,
         0,
         0,
         {},
         QStringLiteral(
             "F-25 #2 as PyFlightCoach FlightAnalysis src/flightanalysis/builders/schedules/f3a_f25.py at "
             "1fc5487d3d31a5fb2eede78ed2732ef129502f0b gives it:\nturnaround, inverted at the bottom heading "
             "upwind; pushed up, a roll and a half roll the other way, pushed three-quarter loop;\nleaves "
             "inverted at mid height.")},
        {QStringLiteral("F-25 Roll Combination"),
         QStringLiteral("I L0.8 R1/4 R1/4 -R1/4 -R1/4 -R1/4 -R1/4 R1/4 R1/4 L0.8"),
         Exit::Same,
         8,
         0,
         0,
         {},
         QStringLiteral(
             "F-25 #3 as PyFlightCoach FlightAnalysis src/flightanalysis/builders/schedules/f3a_f25.py at "
             "1fc5487d3d31a5fb2eede78ed2732ef129502f0b gives it:\ncentre, inverted at mid height heading "
             "downwind; two quarter rolls, four quarters the other way, two quarters back; leaves "
             "inverted.")},
        {QStringLiteral("F-25 Half Loop"),
         QStringLiteral("I L0.6 N90:1 R1/2 P90:1 L0.6"),
         Exit::Reversed,
         1,
         0,
         0,
         {},
         QStringLiteral(
             "F-25 #4 as PyFlightCoach FlightAnalysis src/flightanalysis/builders/schedules/f3a_f25.py at "
             "1fc5487d3d31a5fb2eede78ed2732ef129502f0b gives it:\nturnaround, inverted at mid height heading "
             "downwind; pushed half loop up with a half roll in it; leaves inverted at the top.")},
        {QStringLiteral("F-25 Humpty"),
         QStringLiteral("I L0.6 P90 L0.4 S3/2 L0.4 P90:0.5 R1/2 N90:0.5 L0.4 R3/2 L0.4 N90 L0.6"),
         Exit::Same,
         2,
         1,
         0,
         {},
         QStringLiteral(
             "F-25 #5 as PyFlightCoach FlightAnalysis src/flightanalysis/builders/schedules/f3a_f25.py at "
             "1fc5487d3d31a5fb2eede78ed2732ef129502f0b gives it:\ncentre, from the top, inverted, heading "
             "upwind; pulled down, one and a half snap on the down-line, half loop at the bottom "
             "(centred)\nwith a half roll in it, one and a half roll on the up-line, pushed to level. It "
             "leaves upright at the top on its entry heading,\nwhere #6 starts. Inferred: the half roll "
             "drawn at the middle of the half loop.")},
        {QStringLiteral("F-25 Spin"),
         QStringLiteral("L1.2 Sp3 L0.8 R1/2 L0.8 P90 L0.8"),
         Exit::Reversed,
         1,
         0,
         1,
         {},
         QStringLiteral(
             "F-25 #6 as PyFlightCoach FlightAnalysis src/flightanalysis/builders/schedules/f3a_f25.py at "
             "1fc5487d3d31a5fb2eede78ed2732ef129502f0b gives it:\nturnaround, upright at the top heading "
             "upwind; three turn spin, half roll on the down-line, pulled out; leaves upright.")},
        {QStringLiteral("F-25 Rolling Circle"),
         QStringLiteral("L0.8 O1/2,-1/2,1/2 L0.8"),
         Exit::Same,
         3,
         0,
         0,
         {},
         QStringLiteral(
             "F-25 #7 as PyFlightCoach FlightAnalysis src/flightanalysis/builders/schedules/f3a_f25.py at "
             "1fc5487d3d31a5fb2eede78ed2732ef129502f0b gives it:\ncentre, upright at the bottom heading "
             "downwind; a full circle with a half roll in its first quarter, a half roll the other "
             "way\nthrough its middle half and a half roll in its last quarter (or all three the other way), "
             "so it leaves inverted (#8 starts inverted).\nDrawn with the three rolls spread evenly.")},
        {QStringLiteral("F-25 Shark Fin"),
         QStringLiteral("I L0.6 N90 L0.5 R2x2 L0.5 N135 L0.6 S -S L0.6 P45 L0.6"),
         Exit::Reversed,
         1,
         2,
         0,
         {},
         QStringLiteral(
             "F-25 #8 as PyFlightCoach FlightAnalysis src/flightanalysis/builders/schedules/f3a_f25.py at "
             "1fc5487d3d31a5fb2eede78ed2732ef129502f0b gives it:\nturnaround, inverted at the bottom heading "
             "downwind; pushed up, two point roll, pushed three-eighths loop, a snap and a snap\nthe other "
             "way on the 45 degree down-line, pulled out; leaves upright.")},
        {QStringLiteral("F-25 Square Octagonal Loop"),
         QStringLiteral("L0.6 P90 L0.4 R1/2 L0.4 N90 L0.2 R L0.6 P90 L0.55 R1/4 L0.25 J90 L0.4 R L0.4 J90 "
                        "L0.3 R1/4 L0.5 N90 L0.6 R L0.2 P90 L0.4 R1/2 L0.4 N90 L0.2"),
         Exit::Same,
         7,
         0,
         0,
         {},
         QStringLiteral(
             "F-25 #9 as PyFlightCoach FlightAnalysis src/flightanalysis/builders/schedules/f3a_f25.py at "
             "1fc5487d3d31a5fb2eede78ed2732ef129502f0b gives it (there named square octagonal loop, short "
             "name sV8):\ncentre, upright at the bottom heading upwind; two square loops one above the "
             "other. Pulled up with a half roll, over into the middle\nline with a roll, pulled up with a "
             "quarter roll into knife-edge, knife-edge corners round the top with a roll on the top line, a "
             "quarter\nroll the same way on the way down, pushed into the middle line again (inverted now) "
             "with a roll, pulled down with a half roll, pushed out.\nIt leaves inverted at the bottom on "
             "its entry heading (#10 starts inverted). Both rolls on the middle line are centred; drawn "
             "apart so both show.")},
        {QStringLiteral("F-25 Humpty 2"),
         QStringLiteral("I L0.6 N90 L0.6 R1/2 L0.6 N180:0.5 L0.4 R3/2 L0.4 P90 L0.6"),
         Exit::Reversed,
         2,
         0,
         0,
         {},
         QStringLiteral(
             "F-25 #10 as PyFlightCoach FlightAnalysis src/flightanalysis/builders/schedules/f3a_f25.py at "
             "1fc5487d3d31a5fb2eede78ed2732ef129502f0b gives it:\nturnaround, inverted at the bottom heading "
             "upwind; pushed up, half roll, pushed half loop, one and a half roll down, pulled out; leaves "
             "upright.")},
        {QStringLiteral("F-25 Triangular Loop"),
         QStringLiteral("L0.6 P90 R1/4 K45 L0.6 -R1/2 L0.6 K45 R1/2 K45 L0.6 -R1/2 L0.6 K90 R1/4 P45 L1.3"),
         Exit::Same,
         5,
         0,
         0,
         {},
         QStringLiteral(
             "F-25 #11 as PyFlightCoach FlightAnalysis src/flightanalysis/builders/schedules/f3a_f25.py at "
             "1fc5487d3d31a5fb2eede78ed2732ef129502f0b gives it:\ncentre, upright at the bottom heading "
             "downwind; three-eighths loop with a quarter roll in it into knife-edge, half roll on the first "
             "leg,\nknife-edge corner at the top with a half roll in it (centred), half roll on the second "
             "leg, knife-edge three-eighths loop with a quarter roll\nin it out (or every roll the other "
             "way); leaves upright on its entry heading (#12 starts upright).")},
        {QStringLiteral("F-25 Half Eight Sided Loop"),
         QStringLiteral("L0.6 P45 L0.4 R1/4 K45 L0.8 K45 -R1/4 L0.4 P45 L0.6"),
         Exit::Reversed,
         2,
         0,
         0,
         {},
         QStringLiteral(
             "F-25 #12 as PyFlightCoach FlightAnalysis src/flightanalysis/builders/schedules/f3a_f25.py at "
             "1fc5487d3d31a5fb2eede78ed2732ef129502f0b gives it:\nturnaround, upright at the bottom heading "
             "downwind; pulled eighth loop, quarter roll into knife-edge, knife-edge eighth loop, vertical "
             "line,\nknife-edge eighth loop, quarter roll back, pulled eighth loop; leaves inverted at the "
             "top.")},
        {QStringLiteral("F-25 45 Down Line"),
         QStringLiteral("I L0.6 P45 L0.4 R5/4 -R5/4 L0.4 N45 L0.6"),
         Exit::Same,
         2,
         0,
         0,
         {},
         QStringLiteral(
             "F-25 #13 as PyFlightCoach FlightAnalysis src/flightanalysis/builders/schedules/f3a_f25.py at "
             "1fc5487d3d31a5fb2eede78ed2732ef129502f0b gives it:\ncentre, inverted at the top heading "
             "upwind; pulled eighth loop down, one and a quarter roll and one and a quarter the other way, "
             "centred,\npushed eighth loop; leaves inverted at the bottom.")},
        {QStringLiteral("F-25 Half Square Loop"),
         QStringLiteral("I L0.6 N90 L0.5 R L0.1 -R1/2 L0.5 P90 L0.6"),
         Exit::Reversed,
         2,
         0,
         0,
         {},
         QStringLiteral(
             "F-25 #14 as PyFlightCoach FlightAnalysis src/flightanalysis/builders/schedules/f3a_f25.py at "
             "1fc5487d3d31a5fb2eede78ed2732ef129502f0b gives it:\nturnaround, inverted at the bottom heading "
             "upwind; pushed up, a roll and a half roll the other way, pulled over; leaves inverted at the "
             "top.")},
        {QStringLiteral("F-25 Avalanche"),
         QStringLiteral("I L0.6 P45:1 R1/4 J135:1 S J135:1 -R1/4 P45:1 L0.6"),
         Exit::Same,
         2,
         1,
         0,
         {},
         QStringLiteral(
             "F-25 #15 as PyFlightCoach FlightAnalysis src/flightanalysis/builders/schedules/f3a_f25.py at "
             "1fc5487d3d31a5fb2eede78ed2732ef129502f0b gives it:\ncentre, from the top, inverted, heading "
             "downwind; a loop downward with a quarter roll into knife-edge in its first quarter, "
             "knife-edge\nthrough the bottom with a snap there (centred), a quarter roll the other way in "
             "its last quarter; leaves inverted at the top on its entry heading.")},
        {QStringLiteral("F-25 Split S"),
         QStringLiteral("I L0.6 R1/4 J180:1 R1/4 L0.6"),
         Exit::Reversed,
         2,
         0,
         0,
         {},
         QStringLiteral(
             "F-25 #16 as PyFlightCoach FlightAnalysis src/flightanalysis/builders/schedules/f3a_f25.py at "
             "1fc5487d3d31a5fb2eede78ed2732ef129502f0b gives it:\nturnaround, inverted at the top heading "
             "downwind; quarter roll, knife-edge half loop down, quarter roll the same way;\nleaves inverted "
             "at the bottom (#17 starts there).")},
        {QStringLiteral("F-25 Stall Turn"),
         QStringLiteral("I L0.6 R1/2 L0.4 P90 L0.5 R3x4 L0.5 H L0.6 S3/4 L0.6 N90 L0.4 R1/2 L0.6"),
         Exit::Same,
         3,
         1,
         0,
         {},
         QStringLiteral(
             "F-25 #17 as PyFlightCoach FlightAnalysis src/flightanalysis/builders/schedules/f3a_f25.py at "
             "1fc5487d3d31a5fb2eede78ed2732ef129502f0b gives it:\ncentre, inverted at the bottom heading "
             "upwind; half roll, pulled up, three points of a four point roll, stall turn, three-quarter "
             "snap down,\npushed out, half roll. Inferred: that it leaves upright on its entry heading, from "
             "the way its rolls turn (no figure follows).")},
        {QStringLiteral("P-27 Humpty"),
         QStringLiteral("L0.6 P90 L0.4 R1/2 L0.1 -R1/2 L0.4 P180:0.5 L0.6 R2x4 L0.6 N90 L0.6"),
         Exit::Same,
         3,
         0,
         0,
         {},
         QStringLiteral("P-27 #1, centre humpty. The two half rolls up in opposite directions from "
                        "PyFlightCoach PyOlan tests/data/f3a/known_schedule_parity.json\n(nearest catalogue "
                        "figures 18.1 and L.1 differ only in the roll up).\nInferred: the two point half "
                        "roll down, and the pushed quarter loop out, so it leaves inverted on its entry "
                        "heading\n(a centre humpty does not turn round; #2 starts inverted).")},
        {QStringLiteral("P-27 Trombone"),
         QStringLiteral("I L0.6 N45 L0.7 R3/4 L0.7 K180:0.35 L0.7 QU L0.7 P45 L0.6"), Exit::Reversed, 1, 0,
         0},
        {QStringLiteral("P-27 Triangle"),
         QStringLiteral("L0.6 P45 L0.8 R1/2 L0.8 N135 L1.2 R2x4 L1.2 P135 L0.8 R1/2 L0.8 N45 L0.6"),
         Exit::Same, 3, 0, 0},
        {QStringLiteral("P-27 Reverse Shark Fin"),
         QStringLiteral("I L0.6 N45 L0.8 Q L0.8 P135 L0.6 Q L0.6 P90 L0.6"),
         Exit::Reversed,
         0,
         0,
         0,
         {},
         QStringLiteral(
             "P-27 #4, K3: its rolls are not given (PyFlightCoach PyOlan "
             "tests/data/f3a/known_schedule_parity.json).\nInferred: the inverted entry (#3 ends inverted). "
             "Its exit is not given either: drawn upright,\nsince #6 starts upright and #5 is not given.")},
        {QStringLiteral("P-27 Roll Combination"), QStringLiteral("L1.2 Q L1.2"), Exit::Same, 0, 0, 0},
        {QStringLiteral("P-27 Half Square"), QStringLiteral("L0.6 P90 L0.9 R L0.9 P90 L0.6"), Exit::Reversed,
         1, 0, 0},
        {QStringLiteral("P-27 Square on Corner"),
         QStringLiteral("I L0.6 P45 L0.5 R1/2 L0.5 N90 L1.4 N90 L0.5 R1/2 L0.5 P90 L1.4 P45 L0.6"),
         Exit::Same, 2, 0, 0},
        {QStringLiteral("P-27 Half Cuban Eight"),
         QStringLiteral("I L0.6 P225:0.8 L0.4 R1/2 L0.1 -R1/2 L0.4 N45 L0.6"),
         Exit::Reversed,
         2,
         0,
         0,
         {},
         QStringLiteral(
             "P-27 #8. Inferred from PyFlightCoach PyOlan tests/data/f3a/known_schedule_parity.json (its "
             "nearest catalogue figure F.18,\nfrom the top with an inverted entry, differs only in the roll) "
             "and from both neighbours:\nfrom the top, inverted entry, five-eighths loop down, two half "
             "rolls in opposite directions on the 45 degree up-line, upright exit.")},
        {QStringLiteral("P-27 Spin"), QStringLiteral("L1.2 Sp2 L0.8 -Sp2 L1.4 P90 L0.6"), Exit::Same, 0, 0,
         2},
        {QStringLiteral("P-27 Top Hat"), QStringLiteral("L0.6 P90 L0.6 R3/4 L0.6 X L0.6 -R1/4 L0.6 N90 L0.6"),
         Exit::Reversed, 2, 0, 0},
        {QStringLiteral("P-27 Roll Combination 2"),
         QStringLiteral("I L1.2 Q L1.2"),
         Exit::Same,
         0,
         0,
         0,
         {},
         QStringLiteral("P-27 #11, K4: not given (PyFlightCoach PyOlan "
                        "tests/data/f3a/known_schedule_parity.json).\nInverted entry and exit from its "
                        "neighbours (#10 ends inverted, #12 starts inverted).")},
        {QStringLiteral("P-27 Humpty 2"),
         QStringLiteral("I L0.6 N90 L0.5 R2x4 L0.5 P180:0.5 L0.6 R1/2 L0.6 P90 L0.6"), Exit::Reversed, 2, 0,
         0},
        {QStringLiteral("P-27 Figure M"),
         QStringLiteral(
             "L0.6 P90 L0.2 R3/4 L1.2 H L0.4 -R1/4 L1 N180:0.45 L0.2 R3/4 L1.2 H L0.4 -R1/4 L1 P90 L0.6"),
         Exit::Same, 4, 0, 0},
        {QStringLiteral("P-27 Half Square on Corner"),
         QStringLiteral("L0.6 P45 L0.6 R1/2 L0.6 N90 L0.6 R1/2 L0.6 P45 L0.6"), Exit::Reversed, 2, 0, 0},
        {QStringLiteral("P-27 Square Loop"),
         QStringLiteral("I L0.6 P90 L1.4 P90 L0.6 Q L0.6 P90 L1.4 P90 L0.6"),
         Exit::Same,
         0,
         0,
         0,
         {},
         QStringLiteral(
             "P-27 #15, K4: mostly not given (PyFlightCoach PyOlan "
             "tests/data/f3a/known_schedule_parity.json).\nInferred: it starts inverted at the top (#14 ends "
             "there). PyOlan tests/test_f3a_centre.py marks the vertical legs plain\nand one centred rolling "
             "element on the far leg; how much it rolls is not given (not a full snap).")},
        {QStringLiteral("P-27 Reverse Figure Et"),
         QStringLiteral("L0.6 P90 L0.8 Q L0.8 N225:0.7 L0.8 Q L0.8 N45 L0.6"), Exit::Reversed, 0, 0, 0},
        {QStringLiteral("P-27 Loop"), QStringLiteral("L0.6 P180 Q P180 L0.6"), Exit::Same, 0, 0, 0},
        {QStringLiteral("A-27 Trombone"),
         QStringLiteral("L0.6 P90 L0.5 R1/4 L0.5 K180:0.3 L0.5 Q L0.1 R1/4 L0.5 P90 L0.6"), Exit::Reversed, 2,
         0, 0},
        {QStringLiteral("A-27 Humpty"),
         QStringLiteral("L0.6 P90 L0.6 R1/2 L0.6 P180:0.5 L1.7 N90 L0.6"),
         Exit::Same,
         1,
         0,
         0,
         {},
         QStringLiteral("A-27 #1, centre humpty with a half roll up and no roll down (PyFlightCoach PyOlan "
                        "tests/data/f3a/known_schedule_parity.json,\nwhich sets it against L.11, the "
                        "pull-pull-pull turnaround).\nInferred: the pushed quarter loop out, so it leaves "
                        "inverted on its entry heading (a centre humpty does not turn round).")},
        {QStringLiteral("A-27 Triangle"), QStringLiteral("L0.6 P45 L2 P135 L1.2 R2x4 L1.2 N135 L2 N45 L0.6"),
         Exit::Same, 1, 0, 0},
        {QStringLiteral("A-27 Four Point Roll"), QStringLiteral("L1.2 R4x4 L1.2"), Exit::Same, 1, 0, 0},
        {QStringLiteral("A-27 Half Square"), QStringLiteral("L0.6 P90 L0.9 Q L0.9 P90 L0.6"), Exit::Reversed,
         0, 0, 0},
        {QStringLiteral("A-27 Half Cuban Eight"),
         QStringLiteral("I L0.6 P225:0.8 L0.6 Q L0.6 N45 L0.6"),
         Exit::Reversed,
         0,
         0,
         0,
         {},
         QStringLiteral("A-27 #8, K2: its rolls are not given (PyFlightCoach PyOlan "
                        "tests/data/f3a/known_schedule_parity.json).\nInferred from its neighbours: from the "
                        "top with an inverted entry (#7 ends there), upright exit (#9 starts upright),\nso "
                        "the rolls on its 45 degree up-line add up to none.")},
        {QStringLiteral("A-27 Spin"), QStringLiteral("L1.2 Sp3 L2 P90 L0.6"), Exit::Same, 0, 0, 1},
        {QStringLiteral("A-27 Top Hat"), QStringLiteral("L0.6 P90 L0.6 R1/4 L0.6 X L0.6 -R1/4 L0.6 P90 L0.6"),
         Exit::Reversed, 2, 0, 0},
        {QStringLiteral("A-27 Humpty 2"),
         QStringLiteral("I L0.6 N90 L0.6 Q L0.6 P180:0.5 L0.6 Q L0.6 P90 L0.6"), Exit::Reversed, 0, 0, 0},
        {QStringLiteral("A-27 Figure M"),
         QStringLiteral("L0.6 P90 L0.6 Q L0.6 H L0.6 Q L0.6 N180:0.45 L0.6 Q L0.6 H L0.6 Q L0.6 P90 L0.6"),
         Exit::Same, 0, 0, 0},
        {QStringLiteral("A-27 Half Square on Corner"),
         QStringLiteral("L0.6 P45 L0.6 Q L0.6 P90 L0.6 Q L0.6 P45 L0.6"), Exit::Reversed, 0, 0, 0},
        {QStringLiteral("A-27 Reverse Shark Fin"),
         QStringLiteral("I L0.6 N45 L0.8 Q L0.8 P135 L0.6 Q L0.6 P90 L0.6"),
         Exit::Reversed,
         0,
         0,
         0,
         {},
         QStringLiteral(
             "A-27 #4, K2: not given (PyFlightCoach PyOlan tests/data/f3a/known_schedule_parity.json); with "
             "K2 against P-27's K3 it is probably not the same figure.\nInferred from its neighbours: "
             "inverted entry (#3 ends inverted), upright exit (#5 starts upright).")},
        {QStringLiteral("A-27 Roll Combination 2"),
         QStringLiteral("L1.2 Q L1.2"),
         Exit::Same,
         0,
         0,
         0,
         {},
         QStringLiteral(
             "A-27 #11, K4: not given (PyFlightCoach PyOlan "
             "tests/data/f3a/known_schedule_parity.json).\nUpright entry after #10; the humpty after it "
             "(#12) is drawn with an inverted entry, so one of the two is not as drawn.")},
        {QStringLiteral("A-27 Loop"), QStringLiteral("L0.6 P180 Q P180 L0.6"), Exit::Same, 0, 0, 0},
        {QStringLiteral("Loop"), QStringLiteral("L0.8 P360 L0.8"), Exit::Same, 0, 0, 0},
        {QStringLiteral("Stall Turn with Roll Up"),
         QStringLiteral("L0.6 P90 L0.75 R L0.75 H L2.6 P90 L0.6"),
         Exit::Reversed,
         1,
         0,
         0,
         {},
         QStringLiteral("AMA Intermediate 2024 as PyFlightCoach FlightAnalysis "
                        "builders/schedules/AMA_Intermediate2024.py gives it:\na stall turn with a full roll "
                        "on the up-line.")},
        {QStringLiteral("Immelmann Combination"),
         QStringLiteral("L0.6 P180 R1/2 L0.4 R1/2 P180 L0.6"),
         Exit::Same,
         2,
         0,
         0,
         {},
         QStringLiteral("UK F3A Clubman as PyFlightCoach FlightAnalysis "
                        "flightanalysis/builders/schedules/f3auk_clubman.py gives it:\nhalf loop up, half "
                        "roll, a line, half roll, half loop down, back at the bottom.")},
        {QStringLiteral("Inverted Flight"),
         QStringLiteral("L0.6 R1/2 L2 R1/2 L0.6"),
         Exit::Same,
         2,
         0,
         0,
         {},
         QStringLiteral("UK F3A Clubman as PyFlightCoach FlightAnalysis "
                        "flightanalysis/builders/schedules/f3auk_clubman.py gives it:\nhalf roll, a line "
                        "inverted, half roll.")},
        {QStringLiteral("Outside Loop"),
         QStringLiteral("L0.6 R1/2 L0.6 N360 L0.6 R1/2 L0.6"),
         Exit::Same,
         2,
         0,
         0,
         {},
         QStringLiteral("UK F3A Clubman as PyFlightCoach FlightAnalysis "
                        "flightanalysis/builders/schedules/f3auk_clubman.py gives it:\nhalf roll, a pushed "
                        "loop from inverted, half roll.")},
        {QStringLiteral("Humpty with Half Roll Down"),
         QStringLiteral("L0.6 P90 L2 P180:0.5 L0.75 R1/2 L0.75 P90 L0.6"),
         Exit::Reversed,
         1,
         0,
         0,
         {},
         QStringLiteral("UK F3A Clubman as PyFlightCoach FlightAnalysis "
                        "flightanalysis/builders/schedules/f3auk_clubman.py gives it:\npull up, pull over "
                        "the top, half roll on the down-line, pull out.")},
        {QStringLiteral("Cuban Eight"),
         QStringLiteral("L0.4 P225:0.9 L0.6 R1/2 L0.6 P270:0.9 L0.6 R1/2 L0.6 P45 L0.4"),
         Exit::Same,
         2,
         0,
         0,
         {},
         QStringLiteral("UK F3A Clubman as PyFlightCoach FlightAnalysis "
                        "flightanalysis/builders/schedules/f3auk_clubman.py gives it:\nupright entry, both "
                        "loops pulled, a half roll centred on each 45 degree down-line.")},
        {QStringLiteral("Half Square Loop with Half Roll"),
         QStringLiteral("L0.6 P90 L0.75 R1/2 L0.75 N90 L0.6"),
         Exit::Reversed,
         1,
         0,
         0,
         {},
         QStringLiteral("UK F3A Clubman as PyFlightCoach FlightAnalysis "
                        "flightanalysis/builders/schedules/f3auk_clubman.py gives it:\npull up, half roll "
                        "centred on the up-line, push to level at the top.")},
        {QStringLiteral("Square Loop from the Top"),
         QStringLiteral("L0.6 N90 L0.7 R1/2 L0.7 P90 L1.4 P90 L0.7 R1/2 L0.7 N90 L0.6"),
         Exit::Same,
         2,
         0,
         0,
         {},
         QStringLiteral("UK F3A Intermediate as PyFlightCoach FlightAnalysis "
                        "flightanalysis/builders/schedules/f3auk_intermediate.py gives it:\nfrom the top, "
                        "push down, half roll on the down-line, pull along the bottom, pull up, half roll on "
                        "the up-line, push to level.")},
        {QStringLiteral("Split S with Roll, Pushed"),
         QStringLiteral("L0.6 R L0.4 N180 L0.6"),
         Exit::Reversed,
         1,
         0,
         0,
         {},
         QStringLiteral("UK F3A Intermediate as PyFlightCoach FlightAnalysis "
                        "flightanalysis/builders/schedules/f3auk_intermediate.py gives it:\nfrom the top, a "
                        "full roll, then a pushed half loop down: exits inverted at the bottom.")},
        {QStringLiteral("Cuban Eight from Inverted, Pushed"),
         QStringLiteral("I L0.4 N225:0.9 L0.6 R1/2 L0.6 N270:0.9 L0.6 R1/2 L0.6 N45 L0.4"),
         Exit::Same,
         2,
         0,
         0,
         {},
         QStringLiteral("UK F3A Intermediate as PyFlightCoach FlightAnalysis "
                        "flightanalysis/builders/schedules/f3auk_intermediate.py gives it:\ninverted entry "
                        "at the bottom, every loop pushed, a half roll centred on each 45 degree line.")},
        {QStringLiteral("Humpty from Inverted, Pushed Up"),
         QStringLiteral("I L0.6 N90 L2 P180:0.5 L2 P90 L0.6"),
         Exit::Reversed,
         0,
         0,
         0,
         {},
         QStringLiteral("UK F3A Intermediate as PyFlightCoach FlightAnalysis "
                        "flightanalysis/builders/schedules/f3auk_intermediate.py gives it:\ninverted entry, "
                        "push up, pull over the top, pull out at the bottom; no rolls.")},
        {QStringLiteral("Figure 6 from the Top with Half Roll"),
         QStringLiteral("L0.6 N90 L0.7 R1/2 L0.7 N270:0.8 L0.6"),
         Exit::Reversed,
         1,
         0,
         0,
         {},
         QStringLiteral("UK F3A Intermediate as PyFlightCoach FlightAnalysis "
                        "flightanalysis/builders/schedules/f3auk_intermediate.py gives it:\nfrom the top, "
                        "push down, half roll on the down-line, a pushed three-quarter loop to mid height.")},
        {QStringLiteral("Knife Edge Flight"),
         QStringLiteral("L0.6 R1/4 L2 R1/4 L0.6"),
         Exit::Same,
         2,
         0,
         0,
         {},
         QStringLiteral("UK F3A Intermediate as PyFlightCoach FlightAnalysis "
                        "flightanalysis/builders/schedules/f3auk_intermediate.py gives it:\nquarter roll, a "
                        "line in knife-edge, quarter roll the same way: exits inverted.")},
        {QStringLiteral("Half Outside Loop from Inverted"),
         QStringLiteral("I L0.6 N180 L0.6"),
         Exit::Reversed,
         0,
         0,
         0,
         {},
         QStringLiteral("UK F3A Intermediate as PyFlightCoach FlightAnalysis "
                        "flightanalysis/builders/schedules/f3auk_intermediate.py gives it:\ninverted entry "
                        "at mid height, a pushed half loop up to the top.")},
        {QStringLiteral("Intermediate Double Immelmann"),
         QStringLiteral("L0.6 P180 R1/2 L0.6 N180 R1/2 L0.6"),
         Exit::Same,
         2,
         0,
         0,
         {},
         QStringLiteral("AMA Intermediate 2024 as PyFlightCoach FlightAnalysis "
                        "builders/schedules/AMA_Intermediate2024.py gives it:\nhalf loop up and half roll, a "
                        "line, then a pushed half loop down and half roll, back at the bottom.\nThe other "
                        "AMA classes keep the Double Immelmann with both half loops pulled up.")},
        {QStringLiteral("45 Degree Up Line with Roll"),
         QStringLiteral("L0.6 P45 L0.75 R L0.75 N45 L0.6"),
         Exit::Same,
         1,
         0,
         0,
         {},
         QStringLiteral("AMA Intermediate 2024 as PyFlightCoach FlightAnalysis "
                        "builders/schedules/AMA_Intermediate2024.py gives it:\na 45 degree up-line with a "
                        "full roll centred.")},
    };
    return list;
}

QString Figure::script() const
{
    QString text;
    if (!note.isEmpty()) {
        for (const QString &line : note.split(QLatin1Char('\n')))
            text += QStringLiteral("# ") + line + QLatin1Char('\n');
    }
    text += tokens + QLatin1Char('\n');
    if (!option.isEmpty())
        text += QStringLiteral("or ") + option + QLatin1Char('\n');
    return text;
}

const Figure *FigureCatalog::find(const QString &name)
{
    for (const Figure &f : figures()) {
        if (f.name == name)
            return &f;
    }
    return nullptr;
}

} // namespace vantoro::aresti
