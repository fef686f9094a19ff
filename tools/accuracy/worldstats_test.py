#!/usr/bin/env python3
"""Self-check of the accuracy tool's statistics: python3 tools/accuracy/worldstats_test.py"""

import math
import sys
import unittest

sys.dont_write_bytecode = True

import worldstats as ws  # noqa: E402


class Median(unittest.TestCase):
    def test_cases(self):
        for values, expected in [([], None), ([3], 3), ([5, 1, 3], 3), ([4, 1, 3, 2], 2.5)]:
            self.assertEqual(ws.median(values), expected, values)


class TokenReading(unittest.TestCase):
    def test_last_share_of_voiced_frames_with_a_reading(self):
        # Ten voiced frames: the last six count, and of those the one without a reading is left
        # out; unvoiced frames are ignored wherever they lie.
        frames = [(t, True, True, 100.0 * t, 1000.0 + t) for t in range(10)]
        frames[7] = (7, True, False, 0.0, 0.0)
        frames.append((20, False, True, 9999.0, 9999.0))
        self.assertEqual(ws.token_reading(frames), (600.0, 1006.0))

    def test_nothing_to_read(self):
        self.assertIsNone(ws.token_reading([]))
        self.assertIsNone(ws.token_reading([(0, True, False, 0, 0), (1, False, True, 500, 1500)]))


class LeaveOneOut(unittest.TestCase):
    def test_own_reading_left_out_of_its_centroid(self):
        # The second /a/ is nearer the /e/ centroid than the other /a/; with itself in /a/'s
        # centroid it would be nearer that, so leaving it out is what makes it wrong.
        tokens = [("a", (800, 1400)), ("a", (600, 1650)), ("e", (500, 1900)), ("e", (520, 1950)),
                  ("i", (300, 2400)), ("i", (310, 2450)), ("i", None)]
        self.assertEqual(ws.leave_one_out(tokens), ["a", "e", "e", "e", "i", "i", None])

    def test_log_scale_and_a_lone_vowel(self):
        # 1000 is nearer 700 than 1400 in Hz, but nearer 1400 on a log scale. The only /z/ has
        # no centroid of its own to be compared with.
        tokens = [("x", (700, 1000)), ("x", (700, 1000)), ("y", (1400, 1000)),
                  ("y", (1400, 1000)), ("y", (1000, 1000)), ("z", (500, 900))]
        self.assertEqual(ws.leave_one_out(tokens)[4:], ["y", None])
        self.assertLess(abs(math.log(1000 / 1400)), abs(math.log(1000 / 700)))


if __name__ == "__main__":
    unittest.main()
