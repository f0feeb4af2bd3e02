"""Every table of the OS/2 suite by its name, the name of its CTest test."""

import cases
import local_time
import refusals

GROUPS = {
    "count": cases.count_cases,
    "clock": cases.clock_cases,
    "screen": cases.screen_cases,
    "options": cases.option_cases,
    "line": cases.line_cases,
    "sweep": cases.sweep_cases,
    "attributes": cases.attribute_cases,
    "prompt": cases.prompt_cases,
    "log": cases.log_cases,
    "list": cases.list_cases,
    "masks": cases.mask_cases,
    "break": cases.break_cases,
    "deletions_refused": refusals.delete_cases,
    "searches_failed": refusals.search_cases,
    "local_time": local_time.zone_cases,
}
