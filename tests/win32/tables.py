"""The wine suite's tables, by group."""

import deletion_cases
import prompt_cases
import sweep_cases

GROUPS = {
    "sweep": sweep_cases.cases,
    "deletions": deletion_cases.cases,
    "prompt": prompt_cases.cases,
}
