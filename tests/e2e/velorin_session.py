"""What a user sees and types in one horoscope cycle, for the end-to-end
tests: the entry form as it is laid out, answers to type, the report's key
pauses and the closing prompt.

    term.start()
    term.wait_for(lambda rows: rows == form_screen())
    fill_form(term, SCREEN_ANSWERS)
    pages = page_to_closing_prompt(term)     # every pause screen, then the prompt
    term.send("n")
"""

from velorin_tmux import ENTER, config

COLUMNS = 80
ROWS = 25
RULE = "═" * 63
PAUSE = "Press any key to continue"
PAUSE_ROW = 16
PROMPT = "Another horoscope (y/n)? "
INPUT_COLUMN = 26

# The fields in the order asked: label and row.
FIELDS = [
    ("Name", 4), ("Date of birth", 5), ("Time of birth", 6), ("Timezone east", 7),
    ("Daylight saving", 8), ("Place of birth", 9), ("Longitude east", 10),
    ("Latitude north", 11), ("House system", 12), ("Screen or print", 13),
    ("Data correct", 15),
]

# The hint row while each field (1 to 11) is asked.
HINTS = {
    1: " " * 60,
    2: "Format: dd.mm.yyyy",
    3: "Format: hh.mm     ",
    4: "Format: hh.mm" + " " * 38 + "default 3.00",
    5: "Format: hh.mm" + " " * 38 + "default 0.00",
    6: " " * 63,
    7: "Format: dd.mm" + " " * 50,
    8: "Format: dd.mm" + " " * 50,
    9: "p:placidus  k:koch  e:equal houses" + " " * 20 + "default p",
    10: "s:screen  p:print" + " " * 37 + "default s",
    11: "y:yes  n:no" + " " * 43 + "default y",
}

# Answers for a whole form (the defaults wherever a field has one), in
# screen mode and in print mode.
SCREEN_ANSWERS = ["Anna", "1.1.2000", "", "", "", "", "", "", "", "", ""]
PRINT_ANSWERS = ["Anna", "1.1.2000", "", "", "", "", "", "", "", "p", ""]


def title_row():
    dedication = "For " + config()["dedication"]
    return "V E L O R I N" + " " * (63 - 13 - len(dedication)) + dedication


def form_screen(shown=(), asking=None, width=COLUMNS, height=ROWS):
    """The form with the texts shown in the fields so far (in field order) and
    the hint of the field being asked (by default the one after them)."""
    asking = asking or len(shown) + 1
    rows = [""] * height
    rows[0] = title_row()
    rows[1] = RULE
    for number, (label, row) in enumerate(FIELDS, start=1):
        text = shown[number - 1] if number <= len(shown) else ""
        rows[row - 1] = label.ljust(23) + ": " + text
    rows[16] = RULE
    rows[17] = HINTS[asking]
    return [row.ljust(width) for row in rows]


def form_cursor(typed="", field=1):
    return FIELDS[field - 1][1], INPUT_COLUMN + len(typed), True


def fill_form(term, answers):
    """Types the answers, each with Enter, all at once: the form takes keys
    typed ahead in order."""
    keys = []
    for answer in answers:
        keys += [answer, ENTER]
    term.send(*keys)


def at_pause(rows):
    return rows[PAUSE_ROW - 1].rstrip() == PAUSE


def at_closing_prompt(rows):
    shown = [row.rstrip() for row in rows if row.strip()]
    return bool(shown) and shown[-1] == PROMPT.rstrip() and len(shown) > 1 and shown[-2] == RULE


def next_stop(term, after=None, timeout=10.0):
    """Waits for the next pause or the closing prompt (a screen other than
    `after`) and returns its rows."""
    return term.wait_for(
        lambda rows: rows != after and (at_pause(rows) or at_closing_prompt(rows)),
        timeout=timeout)


def page_to_closing_prompt(term, key=" ", timeout=10.0):
    """Answers every pause with the key until the closing prompt shows;
    returns the screens of the pauses and, last, that of the prompt."""
    pages = [next_stop(term, timeout=timeout)]
    while not at_closing_prompt(pages[-1]):
        term.send(key)
        pages.append(next_stop(term, after=pages[-1], timeout=timeout))
    return pages
