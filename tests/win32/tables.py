"""The wine suite's tables, by group."""

import deletion_cases
import sweep_cases

GROUPS = {
    "sweep": sweep_cases.cases,
    "deletions": deletion_cases.cases,
}
