"""The wine suite's tables, by group."""

import sweep_cases

GROUPS = {
    "sweep": sweep_cases.cases,
}
