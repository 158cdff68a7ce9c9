-- The starter patterns that ship with Vantoro, as the build writes them into
-- "Pattern List.MDB". Each step names its manoeuvre as it is spoken: the
-- family first, then what is flown on each line, so the pilot hangs the call
-- on its first word. Picture_Num is the figure's diagram in Picture_List.
--
-- Durations are estimates, the starting point for your own pace: each
-- figure's share grows with its rolls, snaps and spins and with big loops,
-- and a schedule's shares add up to the flight time its class takes (about
-- 7 1/2 minutes for P, 8 for F, 7 for A-27, 5 1/2 to 7 1/2 for the AMA
-- classes), take-off 12 s and landing 15 s. Adjust them in the grid, with
-- the speed slider, or by teaching the schedule your own pace.
--
-- The build draws a picture for every row of Picture_List from the figure
-- its Description names (src/aresti/figurecatalog.cpp), so a new row needs a
-- figure of that name; it keeps the figure's script in Figure_Script. One picture per figure as flown: classes that fly the
-- same figure share it.
--
-- Sources (facts only: order, content of each figure, centre or turnaround):
--   AMA Sportsman (2024-25): AMA Sportsman 2024-25: order as published; figure content from the published figure names, not checked against a machine-readable source.
--   AMA Intermediate (2024-25): AMA Intermediate 2024-25: order as published; figure content from the published figure names,
--     checked against PyFlightCoach FlightAnalysis builders/schedules/AMA_Intermediate2024.py (read at d9d72ebed247793764d1cfa1d44577990c45218f):
--     #2 (from the top, pulled down), #6 (roll up), #7 (its own Double Immelmann, pushed down), #11 and #12 (from inverted), #17 (roll) follow it.
--   AMA Advanced (2024-25): AMA Advanced 2024-25: order as published; figure content from the published figure names, not checked against a machine-readable source.
--     Where a figure as drawn does not join the next, a "?" sits on the lines where they meet (not on a picture another class shares and joins).
--   AMA Masters (2024-25): AMA Masters 2024-25: order as published; figure content from the published figure names, not checked against a machine-readable source.
--     Where a figure as drawn does not join the next, a "?" sits on the lines where they meet (not on a picture another class shares and joins).
--   F3A P-25 (2024-25): F3A P-25 (FAI F3A 2024-25): PyFlightCoach FlightAnalysis flightanalysis/builders/schedules/f3a_p25.py (read 2025).
--   F3A F-25 (2024-25): F3A F-25 (FAI F3A 2024-25): PyFlightCoach FlightAnalysis src/flightanalysis/builders/schedules/f3a_f25.py
--     (read at 1fc5487d3d31a5fb2eede78ed2732ef129502f0b, the same figures at 6e2790d72db157fa290306189123990cd0b9ab2b): every figure's entry
--     (height, heading, attitude), centre or turnaround, its loops and rolls; knife-edge loops drawn in side view and marked KE.
--     #5 (a humpty from the top with its half loop at the bottom, no turn), #7 (three half rolls, inverted exit), #9 (a square eight),
--     #11, #15 (from the top, snap at the bottom) and #16 (down from the top) follow it; #17's exit is inferred from its rolls.
--   F3A P-27 (2026-27): F3A P-27 (FAI F3A 2026-27): order, families, centre/turnaround and the rolls marked in calls from PyFlightCoach PyOlan tests/data/f3a/known_schedule_parity.json (2026); a "?" in a picture marks a line whose rolls that source does not give.
--     #9 from the same file's element list (two turns, two turns opposite, then a plain line down and a quarter loop out); read again December 2026.
--     #1's two point half roll down from the same file's nearest catalogue figures (18.1, L.1), which differ from it only in the rolls up.
--     #10 (the option the file gives) from its element list: 3/4 roll up, pulls across the box, 1/4 roll the other way down, pushed out, so the exit is inverted.
--     #2 from the same file's nearest catalogue figures (K.15, K.31 in tests/data/f3a/rulebook_2026.json), which differ from it only in the rolls after the knife-edge half loop:
--     45 degree up-line from inverted, 3/4 roll, knife-edge half loop; the rolls on the 45 down ("?") are not given, the upright exit is theirs.
--     #1 exits inverted on its entry heading (a centre humpty), #4 starts inverted, #8 flies from the top with an inverted entry,
--     #11 starts and ends inverted, #15 starts inverted at the top: each from its neighbours; each picture's script says what is inferred.
--   F3A A-27 (2026-27): F3A A-27 (FAI F3A 2026-27, the step below P): order, families and the confirmed rolls from PyFlightCoach PyOlan tests/data/f3a/known_schedule_parity.json (2026); "?" marks rolls that source does not give.
--     #1 exits inverted on its entry heading, #4 (its own figure, K2) starts inverted, #8 flies from the top with an inverted entry: each
--     inferred from its neighbours, as each picture's script says. #2, #11 and #12 are not given, nor is how #11 leads into #12.
--   IMAC 2025 Known Basic, Sportsman, Intermediate, Advanced and Unlimited: the sequence links of the IMAC 2025
--     knowns in the public sequence designer OpenAero's data/library.js, library version 2026.005 (read at
--     04b15c93e48ab2070e7cef2e9608f78cafd21714; the same sequences at e725a1d, 2026-02). The build reads each
--     link as File > Import Sequence Link... does: every figure drawn from its notation, its call and its
--     estimated time; the Intermediate, Advanced and Unlimited "Alt" knowns are not included.
--   UK F3A Clubman: PyFlightCoach FlightAnalysis flightanalysis/builders/schedules/f3auk_clubman.py (read at
--     51e4bce6c0240d57348d018e4334c26ac5d409e4, last changed 6554d580, 2024-10-20), element by element: every
--     loop with its direction, every roll with its amount, entry height, direction and attitude. The year of
--     the schedule is not stated there.
--   UK F3A Intermediate: PyFlightCoach FlightAnalysis flightanalysis/builders/schedules/f3auk_intermediate.py
--     (read at 3d0b2824052cc6e5590073deb849b972470b191a), element by element as for Clubman. Neither file gives
--     flight times: the two classes are timed as about five minutes and a half of flying.
--   Pilot's Warm-up: our own short practice pattern.

CREATE TABLE Pattern_List (Pattern TEXT, Step INTEGER, Duration REAL, Text_Spoken TEXT, Picture_Num INTEGER, Start_Sec REAL, Var_Start_Sec REAL);
CREATE TABLE Picture_List (ID INTEGER, Description TEXT, Picture BLOB);

INSERT INTO Picture_List (ID, Description) VALUES
  (1, 'Takeoff'),
  (2, 'Straight Flight Out'),
  (3, 'Half Reverse Cuban Eight'),
  (4, 'Straight Flight Back'),
  (5, 'Immelmann Turn'),
  (6, '45 Degree Down Line'),
  (7, 'Box Exit and Re-entry'),
  (8, 'One Horizontal Roll'),
  (9, 'Stall Turn'),
  (10, '45 Degree Up Line'),
  (11, 'Split S'),
  (12, 'Double Immelmann'),
  (13, 'Two Inside Loops'),
  (14, 'Two Point Roll'),
  (15, 'Half Cuban Eight'),
  (16, 'Triangular Loop'),
  (17, 'Landing'),
  (18, 'Triangle from Inverted'),
  (19, 'Half Square from Inverted'),
  (20, 'Two Horizontal Rolls'),
  (21, 'Square on Corner'),
  (22, 'Humpty Bump'),
  (23, 'Half Square on Corner'),
  (24, 'Cuban Eight from Inverted'),
  (25, 'Figure 6 from Inverted'),
  (26, 'Vertical Downline'),
  (27, 'Top Hat'),
  (28, 'Figure Z'),
  (29, 'Triangle with Roll'),
  (30, 'Half Square with Roll'),
  (31, 'Square Loop on Corner with Rolls'),
  (32, 'Figure 9'),
  (33, 'Four Point Roll'),
  (34, 'Humpty with Half Roll'),
  (35, 'Roll Loop Roll'),
  (36, 'Half Cloverleaf'),
  (37, 'Reverse Figure Et'),
  (38, 'Two Turn Spin'),
  (39, 'Figure Z with Roll'),
  (40, 'Comet'),
  (41, 'Figure S'),
  (42, 'Triangle with Quarter Rolls'),
  (43, 'Figure 9 with Roll'),
  (44, 'Roll Combination'),
  (45, 'Humpty with Half Rolls'),
  (46, 'Loop with Integrated Rolls'),
  (47, 'Half Square on Corner with Rolls'),
  (48, 'Half Cloverleaf with Rolls'),
  (49, 'Reverse Figure Et with Rolls'),
  (50, 'Figure Z with Snap'),
  (51, 'Comet with Rolls'),
  (52, 'Figure S with Roll'),
  (53, 'P-25 Triangle'),
  (54, 'P-25 Half Square'),
  (55, 'P-25 Square on Corner'),
  (56, 'P-25 Figure P'),
  (57, 'P-25 Roll Combination'),
  (58, 'P-25 Stall Turn'),
  (59, 'P-25 Double Immelmann'),
  (60, 'P-25 Humpty'),
  (61, 'P-25 Loop'),
  (62, 'P-25 Half Square on Corner'),
  (63, 'P-25 Half Cloverleaf'),
  (64, 'P-25 Figure Et'),
  (65, 'P-25 Spin'),
  (66, 'P-25 Top Hat'),
  (67, 'P-25 Figure Z'),
  (68, 'P-25 Comet'),
  (69, 'P-25 Figure S'),
  (70, 'F-25 Square Loop'),
  (71, 'F-25 Figure P'),
  (72, 'F-25 Roll Combination'),
  (73, 'F-25 Half Loop'),
  (74, 'F-25 Humpty'),
  (75, 'F-25 Spin'),
  (76, 'F-25 Rolling Circle'),
  (77, 'F-25 Shark Fin'),
  (78, 'F-25 Square Octagonal Loop'),
  (79, 'F-25 Humpty 2'),
  (80, 'F-25 Triangular Loop'),
  (81, 'F-25 Half Eight Sided Loop'),
  (82, 'F-25 45 Down Line'),
  (83, 'F-25 Half Square Loop'),
  (84, 'F-25 Avalanche'),
  (85, 'F-25 Split S'),
  (86, 'F-25 Stall Turn'),
  (87, 'P-27 Humpty'),
  (88, 'P-27 Trombone'),
  (89, 'P-27 Triangle'),
  (90, 'P-27 Reverse Shark Fin'),
  (91, 'P-27 Roll Combination'),
  (92, 'P-27 Half Square'),
  (93, 'P-27 Square on Corner'),
  (94, 'P-27 Half Cuban Eight'),
  (95, 'P-27 Spin'),
  (96, 'P-27 Top Hat'),
  (97, 'P-27 Roll Combination 2'),
  (98, 'P-27 Humpty 2'),
  (99, 'P-27 Figure M'),
  (100, 'P-27 Half Square on Corner'),
  (101, 'P-27 Square Loop'),
  (102, 'P-27 Reverse Figure Et'),
  (103, 'P-27 Loop'),
  (104, 'A-27 Humpty'),
  (105, 'A-27 Triangle'),
  (106, 'A-27 Four Point Roll'),
  (107, 'A-27 Half Square'),
  (108, 'A-27 Half Cuban Eight'),
  (109, 'A-27 Spin'),
  (110, 'A-27 Top Hat'),
  (111, 'A-27 Humpty 2'),
  (112, 'A-27 Figure M'),
  (113, 'A-27 Half Square on Corner'),
  (114, 'A-27 Loop'),
  (115, 'Loop'),
  (116, 'A-27 Trombone'),
  (117, 'A-27 Reverse Shark Fin'),
  (118, 'Stall Turn with Roll Up'),
  (119, 'Intermediate Double Immelmann'),
  (120, '45 Degree Up Line with Roll'),
  (121, 'A-27 Roll Combination 2'),
  (122, 'Immelmann Combination'),
  (123, 'Inverted Flight'),
  (124, 'Outside Loop'),
  (125, 'Humpty with Half Roll Down'),
  (126, 'Cuban Eight'),
  (127, 'Half Square Loop with Half Roll'),
  (128, 'Square Loop from the Top'),
  (129, 'Split S with Roll, Pushed'),
  (130, 'Cuban Eight from Inverted, Pushed'),
  (131, 'Humpty from Inverted, Pushed Up'),
  (132, 'Figure 6 from the Top with Half Roll'),
  (133, 'Knife Edge Flight'),
  (134, 'Half Outside Loop from Inverted');

INSERT INTO Pattern_List (Pattern, Step, Duration, Text_Spoken, Picture_Num) VALUES
  ('AMA Sportsman (2024-25)', 1, 12, 'Takeoff', 1),
  ('AMA Sportsman (2024-25)', 2, 16, 'Straight flight out', 2),
  ('AMA Sportsman (2024-25)', 3, 19, 'Half reverse Cuban, 45 up, half roll, half loop', 3),
  ('AMA Sportsman (2024-25)', 4, 16, 'Straight flight back', 4),
  ('AMA Sportsman (2024-25)', 5, 19, 'Immelmann, half loop up, half roll', 5),
  ('AMA Sportsman (2024-25)', 6, 16, '45 down line', 6),
  ('AMA Sportsman (2024-25)', 7, 16, 'Turn out and back in', 7),
  ('AMA Sportsman (2024-25)', 8, 19, 'Roll, one full roll', 8),
  ('AMA Sportsman (2024-25)', 9, 15, 'Stall turn', 9),
  ('AMA Sportsman (2024-25)', 10, 16, '45 up line', 10),
  ('AMA Sportsman (2024-25)', 11, 19, 'Split S, half roll, half loop down', 11),
  ('AMA Sportsman (2024-25)', 12, 23, 'Double Immelmann, half roll on top, half roll at the bottom', 12),
  ('AMA Sportsman (2024-25)', 13, 15, 'Turn out and back in', 7),
  ('AMA Sportsman (2024-25)', 14, 21, 'Two loops', 13),
  ('AMA Sportsman (2024-25)', 15, 19, 'Half reverse Cuban, 45 up, half roll, half loop', 3),
  ('AMA Sportsman (2024-25)', 16, 19, 'Two point roll', 14),
  ('AMA Sportsman (2024-25)', 17, 19, 'Half Cuban, five eighths loop, half roll, 45 down', 15),
  ('AMA Sportsman (2024-25)', 18, 16, 'Triangle loop', 16),
  ('AMA Sportsman (2024-25)', 19, 15, 'Landing', 17),

  ('AMA Intermediate (2024-25)', 1, 19, 'Triangle, inverted entry', 18),
  ('AMA Intermediate (2024-25)', 2, 20, 'Half square from the top, inverted entry, pull down, pull out', 19),
  ('AMA Intermediate (2024-25)', 3, 27, 'Two rolls', 20),
  ('AMA Intermediate (2024-25)', 4, 23, 'Half Cuban, five eighths loop, half roll, 45 down', 15),
  ('AMA Intermediate (2024-25)', 5, 20, 'Square on corner', 21),
  ('AMA Intermediate (2024-25)', 6, 19, 'Stall turn, roll up', 118),
  ('AMA Intermediate (2024-25)', 7, 27, 'Double Immelmann, half roll on top, push down, half roll at the bottom', 119),
  ('AMA Intermediate (2024-25)', 8, 24, 'Humpty bump, half roll up', 22),
  ('AMA Intermediate (2024-25)', 9, 25, 'Two loops', 13),
  ('AMA Intermediate (2024-25)', 10, 19, 'Half square on corner', 23),
  ('AMA Intermediate (2024-25)', 11, 33, 'Cuban eight, inverted entry, loops down, half roll on each 45 up', 24),
  ('AMA Intermediate (2024-25)', 12, 29, 'Figure 6, inverted entry, pull down, push out on top', 25),
  ('AMA Intermediate (2024-25)', 13, 20, 'Vertical down line', 26),
  ('AMA Intermediate (2024-25)', 14, 23, 'Top hat, half roll up', 27),
  ('AMA Intermediate (2024-25)', 15, 19, 'Figure Z, climbing', 28),
  ('AMA Intermediate (2024-25)', 16, 24, 'Split S, half roll, half loop down', 11),
  ('AMA Intermediate (2024-25)', 17, 19, '45 up line, roll', 120),

  ('AMA Advanced (2024-25)', 1, 23, 'Triangle, inverted entry, roll on the base', 29),
  ('AMA Advanced (2024-25)', 2, 24, 'Half square, roll up', 30),
  ('AMA Advanced (2024-25)', 3, 27, 'Square on corner, roll on the first and third sides', 31),
  ('AMA Advanced (2024-25)', 4, 26, 'Figure 9', 32),
  ('AMA Advanced (2024-25)', 5, 23, 'Four point roll', 33),
  ('AMA Advanced (2024-25)', 6, 20, 'Stall turn', 9),
  ('AMA Advanced (2024-25)', 7, 27, 'Double Immelmann, half roll on top, half roll at the bottom', 12),
  ('AMA Advanced (2024-25)', 8, 23, 'Humpty, half roll up', 34),
  ('AMA Advanced (2024-25)', 9, 34, 'Roll, loop, roll', 35),
  ('AMA Advanced (2024-25)', 10, 19, 'Half square on corner', 23),
  ('AMA Advanced (2024-25)', 11, 26, 'Half cloverleaf', 36),
  ('AMA Advanced (2024-25)', 12, 23, 'Reverse figure E T, half roll up', 37),
  ('AMA Advanced (2024-25)', 13, 29, 'Spin, two turns', 38),
  ('AMA Advanced (2024-25)', 14, 24, 'Top hat, half roll up', 27),
  ('AMA Advanced (2024-25)', 15, 23, 'Figure Z, roll on the 45 up', 39),
  ('AMA Advanced (2024-25)', 16, 29, 'Comet from the top, half roll down', 40),
  ('AMA Advanced (2024-25)', 17, 20, 'Figure S', 41),

  ('AMA Masters (2024-25)', 1, 27, 'Triangle, inverted entry, two quarter rolls on the base', 42),
  ('AMA Masters (2024-25)', 2, 23, 'Half square, roll up', 30),
  ('AMA Masters (2024-25)', 3, 26, 'Square on corner, roll on the first and third sides', 31),
  ('AMA Masters (2024-25)', 4, 29, 'Figure 9, roll up', 43),
  ('AMA Masters (2024-25)', 5, 30, 'Roll combination, half, full, half', 44),
  ('AMA Masters (2024-25)', 6, 19, 'Stall turn', 9),
  ('AMA Masters (2024-25)', 7, 27, 'Double Immelmann, half roll on top, half roll at the bottom', 12),
  ('AMA Masters (2024-25)', 8, 27, 'Humpty, half roll up, half roll down, push out', 45),
  ('AMA Masters (2024-25)', 9, 27, 'Loop, half roll and half roll opposite on top', 46),
  ('AMA Masters (2024-25)', 10, 26, 'Half square on corner, half roll on each leg', 47),
  ('AMA Masters (2024-25)', 11, 33, 'Half cloverleaf, roll up, roll down', 48),
  ('AMA Masters (2024-25)', 12, 26, 'Reverse figure E T, roll up, roll on the 45', 49),
  ('AMA Masters (2024-25)', 13, 29, 'Spin, two turns', 38),
  ('AMA Masters (2024-25)', 14, 23, 'Top hat, half roll up', 27),
  ('AMA Masters (2024-25)', 15, 23, 'Figure Z, snap on the 45 up', 50),
  ('AMA Masters (2024-25)', 16, 32, 'Comet from the top, half roll down, roll up', 51),
  ('AMA Masters (2024-25)', 17, 23, 'Figure S, roll between the loops', 52),

  ('F3A P-25 (2024-25)', 1, 28, 'Triangle, inverted entry, two point half roll down, roll on the base, two point half roll up', 53),
  ('F3A P-25 (2024-25)', 2, 22, 'Half square, inverted entry, roll down', 54),
  ('F3A P-25 (2024-25)', 3, 31, 'Square on corner, half roll on every side', 55),
  ('F3A P-25 (2024-25)', 4, 27, 'Figure P, half roll up', 56),
  ('F3A P-25 (2024-25)', 5, 25, 'Roll combination, three quarter point roll, three quarter point roll opposite', 57),
  ('F3A P-25 (2024-25)', 6, 21, 'Stall turn, half roll down', 58),
  ('F3A P-25 (2024-25)', 7, 32, 'Double Immelmann from inverted, roll, push up, two quarters opposite, push down, half roll', 59),
  ('F3A P-25 (2024-25)', 8, 28, 'Humpty, two half rolls opposite up, push over, half roll down', 60),
  ('F3A P-25 (2024-25)', 9, 25, 'Loop, half roll and half roll opposite over the top', 61),
  ('F3A P-25 (2024-25)', 10, 25, 'Half square on corner, half roll on each leg', 62),
  ('F3A P-25 (2024-25)', 11, 34, 'Half cloverleaf from the top, inverted entry, half roll down, half roll across, half roll up', 63),
  ('F3A P-25 (2024-25)', 12, 24, 'Figure E T from the top, half roll on the 45 down, two point half roll up', 64),
  ('F3A P-25 (2024-25)', 13, 31, 'Spin, inverted entry, two turns, half roll down', 65),
  ('F3A P-25 (2024-25)', 14, 21, 'Top hat, two point half roll up; option quarter roll up and down', 66),
  ('F3A P-25 (2024-25)', 15, 21, 'Figure Z, snap on the 45 up', 67),
  ('F3A P-25 (2024-25)', 16, 30, 'Comet from the top, two point half roll down, roll up', 68),
  ('F3A P-25 (2024-25)', 17, 25, 'Figure S, quarter roll into knife-edge loop, quarter roll out', 69),

  ('F3A F-25 (2024-25)', 1, 33, 'Square on corner in knife-edge, quarter roll, half roll in each corner, quarter roll opposite', 70),
  ('F3A F-25 (2024-25)', 2, 27, 'Figure P, inverted entry, roll and half roll opposite up', 71),
  ('F3A F-25 (2024-25)', 3, 42, 'Roll combination, inverted, two quarters, four quarters opposite, two quarters', 72),
  ('F3A F-25 (2024-25)', 4, 20, 'Half loop, inverted entry, half roll on top', 73),
  ('F3A F-25 (2024-25)', 5, 26, 'Humpty from the top, one and a half snap down, half roll in the loop, one and a half roll up', 74),
  ('F3A F-25 (2024-25)', 6, 28, 'Spin, three turns, half roll down', 75),
  ('F3A F-25 (2024-25)', 7, 27, 'Rolling circle, half roll, half roll opposite, half roll, inverted exit', 76),
  ('F3A F-25 (2024-25)', 8, 26, 'Shark fin, inverted entry, two point roll up, snap and snap opposite down the 45', 77),
  ('F3A F-25 (2024-25)', 9, 39, 'Square eight, half roll up, roll across, knife-edge top with roll, roll across, half roll down', 78),
  ('F3A F-25 (2024-25)', 10, 23, 'Humpty, inverted entry, half roll up, one and a half roll down', 79),
  ('F3A F-25 (2024-25)', 11, 33, 'Triangle in knife-edge, quarter roll in, half roll on each leg and the top, quarter roll out', 80),
  ('F3A F-25 (2024-25)', 12, 22, 'Half eight sided loop, quarter roll, knife-edge, quarter roll', 81),
  ('F3A F-25 (2024-25)', 13, 23, '45 down line, inverted entry, one and a quarter roll, one and a quarter opposite', 82),
  ('F3A F-25 (2024-25)', 14, 23, 'Half square, inverted entry, roll and half roll opposite up', 83),
  ('F3A F-25 (2024-25)', 15, 26, 'Avalanche from the top, knife-edge loop, snap at the bottom', 84),
  ('F3A F-25 (2024-25)', 16, 23, 'Split S from the top, quarter roll, knife-edge half loop down, quarter roll', 85),
  ('F3A F-25 (2024-25)', 17, 29, 'Stall turn, half roll, three quarter point roll up, three quarter snap down, half roll', 86),

  ('F3A P-27 (2026-27)', 1, 30, 'Humpty, two half rolls opposite up, two point half roll down, push out', 87),
  ('F3A P-27 (2026-27)', 2, 30, 'Trombone from inverted, three quarter roll on the 45 up, knife-edge half loop', 88),
  ('F3A P-27 (2026-27)', 3, 30, 'Triangle, half roll up, two point half roll on top, half roll down', 89),
  ('F3A P-27 (2026-27)', 4, 22, 'Reverse shark fin, inverted entry', 90),
  ('F3A P-27 (2026-27)', 5, 22, 'Roll combination', 91),
  ('F3A P-27 (2026-27)', 6, 23, 'Half square, roll up', 92),
  ('F3A P-27 (2026-27)', 7, 26, 'Square on corner from the top, inverted entry, half roll on the first and third sides', 93),
  ('F3A P-27 (2026-27)', 8, 26, 'Half Cuban from the top, two half rolls opposite up the 45', 94),
  ('F3A P-27 (2026-27)', 9, 32, 'Spin, two turns, two turns opposite', 95),
  ('F3A P-27 (2026-27)', 10, 26, 'Top hat across the box, three quarter roll up, quarter roll opposite down, inverted exit', 96),
  ('F3A P-27 (2026-27)', 11, 22, 'Roll combination from inverted', 97),
  ('F3A P-27 (2026-27)', 12, 27, 'Humpty, inverted entry, push up, two point half roll up, half roll down', 98),
  ('F3A P-27 (2026-27)', 13, 33, 'Figure M, three quarter and quarter rolls around each stall turn', 99),
  ('F3A P-27 (2026-27)', 14, 26, 'Half square on corner, half roll on each leg', 100),
  ('F3A P-27 (2026-27)', 15, 26, 'Square loop from the top, inverted entry', 101),
  ('F3A P-27 (2026-27)', 16, 27, 'Reverse figure E T', 102),
  ('F3A P-27 (2026-27)', 17, 22, 'Loop', 103),

  ('F3A A-27 (2026-27)', 1, 22, 'Humpty, half roll up, push out', 104),
  ('F3A A-27 (2026-27)', 2, 29, 'Trombone, quarter roll up, knife-edge half loop', 116),
  ('F3A A-27 (2026-27)', 3, 22, 'Triangle, two point half roll on top', 105),
  ('F3A A-27 (2026-27)', 4, 22, 'Reverse shark fin, inverted entry', 117),
  ('F3A A-27 (2026-27)', 5, 22, 'Four point roll', 106),
  ('F3A A-27 (2026-27)', 6, 22, 'Half square', 107),
  ('F3A A-27 (2026-27)', 7, 26, 'Square on corner from the top, inverted entry, half roll on the first and third sides', 93),
  ('F3A A-27 (2026-27)', 8, 22, 'Half Cuban from the top, inverted entry', 108),
  ('F3A A-27 (2026-27)', 9, 28, 'Spin, three turns', 109),
  ('F3A A-27 (2026-27)', 10, 25, 'Top hat across the box, quarter roll up, quarter roll opposite down', 110),
  ('F3A A-27 (2026-27)', 11, 22, 'Roll combination', 121),
  ('F3A A-27 (2026-27)', 12, 26, 'Humpty, inverted entry, push up', 111),
  ('F3A A-27 (2026-27)', 13, 33, 'Figure M', 112),
  ('F3A A-27 (2026-27)', 14, 26, 'Half square on corner', 113),
  ('F3A A-27 (2026-27)', 15, 25, 'Square loop from the top, inverted entry', 101),
  ('F3A A-27 (2026-27)', 16, 26, 'Reverse figure E T', 102),
  ('F3A A-27 (2026-27)', 17, 22, 'Loop', 114),

  ('Pilot''s Warm-up', 1, 5, 'Loop', 115),
  ('Pilot''s Warm-up', 2, 8, 'Roll', 8),
  ('Pilot''s Warm-up', 3, 6, 'Stall turn', 9),
  ('Pilot''s Warm-up', 4, 10, 'Landing', 17),

  ('UK F3A Clubman', 1, 22, 'Inside loop', 115),
  ('UK F3A Clubman', 2, 20, 'Half reverse Cuban, half roll on the 45 up', 3),
  ('UK F3A Clubman', 3, 20, 'Slow roll', 8),
  ('UK F3A Clubman', 4, 20, 'Half Cuban, half roll on the 45 down', 15),
  ('UK F3A Clubman', 5, 26, 'Immelmann combination, half roll on top, half roll, half loop down', 122),
  ('UK F3A Clubman', 6, 22, 'Humpty, half roll up', 22),
  ('UK F3A Clubman', 7, 22, 'Inverted flight, half roll in, half roll out', 123),
  ('UK F3A Clubman', 8, 22, 'Stall turn', 9),
  ('UK F3A Clubman', 9, 26, 'Outside loop, half roll in, half roll out', 124),
  ('UK F3A Clubman', 10, 22, 'Humpty, half roll down', 125),
  ('UK F3A Clubman', 11, 28, 'Cuban eight, half roll on each 45 down', 126),
  ('UK F3A Clubman', 12, 20, 'Half square loop, half roll up, push out', 127),
  ('UK F3A Clubman', 13, 26, 'Spin, three turns', 109),
  ('UK F3A Clubman', 14, 15, 'Landing', 17),

  ('UK F3A Intermediate', 1, 18, 'Turnaround, half reverse Cuban, half roll on the 45 up', 3),
  ('UK F3A Intermediate', 2, 24, 'Triangle', 16),
  ('UK F3A Intermediate', 3, 24, 'Stall turn, roll up', 118),
  ('UK F3A Intermediate', 4, 22, 'Four point roll', 33),
  ('UK F3A Intermediate', 5, 20, 'Immelmann, half roll on top', 5),
  ('UK F3A Intermediate', 6, 28, 'Square loop from the top, half roll down, half roll up', 128),
  ('UK F3A Intermediate', 7, 22, 'Split S, roll, push half loop down', 129),
  ('UK F3A Intermediate', 8, 28, 'Cuban eight, inverted entry, pushed, half roll on each 45', 130),
  ('UK F3A Intermediate', 9, 22, 'Humpty, inverted entry, push up', 131),
  ('UK F3A Intermediate', 10, 24, 'Figure S, pull, then push', 41),
  ('UK F3A Intermediate', 11, 24, 'Figure 6 from the top, push down, half roll, push round', 132),
  ('UK F3A Intermediate', 12, 20, 'Knife edge, quarter roll, quarter roll to inverted', 133),
  ('UK F3A Intermediate', 13, 18, 'Half outside loop, inverted entry', 134),
  ('UK F3A Intermediate', 14, 26, 'Spin, three turns', 109);

-- Sequences the build imports from their links (see the sources above); the
-- list itself does not stay in the database.
CREATE TABLE Starter_Sequence (Pattern TEXT, Link TEXT);
INSERT INTO Starter_Sequence (Pattern, Link) VALUES
  ('IMAC 2025 Known Basic', 'https://openaero.net/?s=hEJhc2ljhTIwMjUgS25vd26HcG93ZXJlZIhLbm93bolJTUFDjTJhIDEgMmgyLqcgNGo-IC00JSBgYy4yrq6uricrYCAoMywwKSB5Mi6nIGQgaXbgYDZzrq4nqyv-ICgxLDApIH4rMmKup6t-IDJyZGKPSU1BQ5AyMDI1LjEuMpFC'),
  ('IMAC 2025 Known Sportsman', 'https://openaero.net/?s=hFNwb3J0c21hboUyMDI1IEtub3duh3Bvd2VyZWSIS25vd26JSU1BQ40vZCcxIDUlIDJhLGYgKC0zLDYpIDRoNF4-IHAoMimuLicgZHEgNCUgMmIupzEupyvgYCAoLTEzLDApIDMlIH4yZ34gKDIsMCkgMyUgaXbgYDZzrq4upyCyeeDgMa4gKC0zLDApIDglIGAyNCd6dGA4p49JTUFDkDIwMjUuMS4ykUI'),
  ('IMAC 2025 Known Intermediate', 'https://openaero.net/?s=hEludGVybWVkaWF0ZYUyMDI1IEtub3duh3Bvd2VyZWSIS25vd26JSU1BQ41kJ2YgNSUgtGEsaWYtICgtMyw2KSAtNGgyLDQtXj4gLSxpZnmuLqeyICgtMSwwKSAtMiUgMWRxMSAxajE-IDMlIOAxLDI0cGKuLjM0rqsrIDMlIH5gMSw0OOBnfiAoNSwwKSAzJSDgYDlzrq4naWt6ra3-IC8tsml5Mo9JTUFDkDIwMjUuMS4ykUI'),
  ('IMAC 2025 Known Advanced', 'https://openaero.net/?s=hEFkdmFuY2VkhTIwMjUgS25vd26HcG93ZXJlZIhLbm93bolJTUFDjS0zaWZoMzQuPiAxYywyNK6uJyyyLicgNDgsMnLwKCxmKTIgKDE1LDEyKSAzJSAzZmInNqct_iAoMSwwKSAtM2ozLSAoLTEyLDgpIC0saWZ54LSuLiArbzY0rS1-IC1pZm0sZiwyNC0gKC0xNCwxNCkgLWA1Zi4sOK5pYjEgKDksMCkg4GA2cydpcnA4LDM0LX6PSU1BQ5AyMDI1LjEuMpFC'),
  ('IMAC 2025 Known Unlimited', 'https://openaero.net/?s=hFVubGltaXRlZIUyMDI1IEtub3duh3Bvd2VyZWSIS25vd26JSU1BQ42xJSDgLeA1aWbgLDTgYGFvKCwxKeAssuDgICgwLDApIDg7M2lmZGJgaWYnLSAoNSwzMSkgra0tM2YnLDfgcmO0YCv-ICgtMSwwKSA0JSDgK28zNDs1ZivgICgtOSwwKSAzJSA2Zm0yNOAtYCBbMCwyNl0gLy3gM2lmLDRpenkuLLLgYP4gWzAsMTddIH7g4OA3c6csMi6naeIorjM04GAsInwiM2lmri4nKac4JywyPiBbMCyxXSB-K6c0OC4nLDZpZqdoLicsMjQsMmlmri6nK34gWy0xLDBdIDRqaW8zPiBbLTEsMF0gMTIlIDMsNHp0Zi2PSU1BQ5AyMDI1LjEuMpFC');

-- The calling schedule at normal speed: each step is due when the steps
-- before it have had their time, the first at second 1. The caller works it
-- out again whenever calling starts.
UPDATE Pattern_List SET Start_Sec = 1 + (SELECT COALESCE(SUM(p.Duration), 0) FROM Pattern_List AS p
                                         WHERE p.Pattern = Pattern_List.Pattern AND p.Step < Pattern_List.Step);
UPDATE Pattern_List SET Var_Start_Sec = Start_Sec;
