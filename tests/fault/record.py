"""What a run's output says it did: the files reported deleted, refused and
listed, the questions and the answers taken, and the count."""

import re

DELETED = re.compile(r"^file: (.+) - deleted\.$")
# A list run names a file it could not judge "could not be looked at", and
# one whose deletion it foresees refused "would not be deleted".
REFUSED = re.compile(r"^file: (.+) - (?:could not be deleted|could not be looked at|would not be deleted)"
                     r"(?: \([^)]*\))?\.$")
LISTED = re.compile(r"^file: (.+?)  \d\d-\d\d-\d\d\d\d  [\d,]+ bytes? - would be deleted\.$")
QUESTION = re.compile(r"Delete (.+?) \(Y/n\)\? (.?)\n?")
COUNT = re.compile(r"^(\d[\d,]*) files? deleted(?: \(([\d,]+) bytes?\))?(?:; (\d[\d,]*) could not be deleted)?\.$")
LIST_COUNT = re.compile(
    r"^(\d[\d,]*) files? would be deleted(?: \(([\d,]+) bytes?\))?(?:; (\d[\d,]*) could not be looked at)?"
    r"(?:; (\d[\d,]*) would not be deleted)?\.$")

SEARCH_FAILED = ("The directory could not be searched.", "The directory could not be read to its end.")


def number(text):
    return int(text.replace(",", "")) if text else 0


class Record:
    def __init__(self, text):
        self.text = text
        self.deleted = []
        self.refused = []
        self.listed = []
        self.count = None  # (files, bytes, refused)
        self.list_count = None  # (files, bytes, refused)
        self.answers = []  # (name, answer character as echoed, '' if none)
        # A directory that cannot be searched, or read to its end, says so
        # once for every file it did not deliver.
        self.search_failed = any(line in text for line in SEARCH_FAILED)
        for match in QUESTION.finditer(text):
            self.answers.append((match.group(1), match.group(2)))
        # A question's line ends with its echo; what follows on it (the
        # report under /V) starts after the echo.
        for line in QUESTION.sub("\n", text).split("\n"):
            for pattern, into in ((DELETED, self.deleted), (REFUSED, self.refused), (LISTED, self.listed)):
                match = pattern.match(line)
                if match:
                    into.append(match.group(1))
                    break
            else:
                match = COUNT.match(line)
                if match:
                    self.count = (number(match.group(1)), number(match.group(2)), number(match.group(3)))
                match = LIST_COUNT.match(line)
                if match:
                    self.list_count = (number(match.group(1)), number(match.group(2)),
                                       number(match.group(3)) + number(match.group(4)))

    def answered_yes(self):
        """Names whose last question took Y."""
        last = {}
        for name, answer in self.answers:
            last[name] = answer
        return {name for name, answer in last.items() if answer.upper() == "Y"}

    def answered_no(self):
        last = {}
        for name, answer in self.answers:
            last[name] = answer
        return {name for name, answer in last.items() if answer.upper() == "N"}
