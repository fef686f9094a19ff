"""Plain-text tables of the accuracy tool's sets, every tracker in a column of its own."""

import trackers

PEERS = ["praat%d" % c for c in trackers.CEILINGS] + ["snack"]
OWN = list(trackers.OURS)


def column_names(best_praat):
    return [n + ("*" if n == best_praat else "") for n in trackers.tracker_names()]


def best_of(values, names):
    """The name whose value is highest; ties go to the first."""
    best = None
    for n in names:
        if values.get(n) is not None and (best is None or values[n] > values[best]):
            best = n
    return best


def fmt(value, spec="%.1f"):
    return "-" if value is None else spec % value


def table(title, rows, best_praat, first_width=22):
    """rows: (label, {tracker: text}); the best ceiling of Praat is starred."""
    names = trackers.tracker_names()
    header = column_names(best_praat)
    widths = [max(len(h), 7) for h in header]
    lines = [title, "%-*s" % (first_width, "") + "".join(" %*s" % (w, h) for w, h in zip(widths, header))]
    for label, cells in rows:
        lines.append("%-*s" % (first_width, label)
                     + "".join(" %*s" % (w, cells.get(n, "")) for w, n in zip(widths, names)))
    return "\n".join(lines) + "\n"
