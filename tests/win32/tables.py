"""The wine suite's tables, by group."""

import command_cases
import deletion_cases
import prompt_cases
import refusal_cases
import screen_cases
import sweep_cases

GROUPS = {
    "sweep": sweep_cases.cases,
    "deletions": deletion_cases.cases,
    "prompt": prompt_cases.cases,
    "screen": screen_cases.cases,
    "command_line": command_cases.cases,
    "command_line_refused": refusal_cases.cases,
}
