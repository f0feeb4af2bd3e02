"""Every table of the OS/2 suite by its name, the name of its CTest test."""

import cases
import command_line
import local_time
import names
import own_output
import refusals
import run_ends
import sweep_modes

GROUPS = {
    "count": run_ends.count_cases,
    "clock": run_ends.clock_cases,
    "screen": cases.screen_cases,
    "options": cases.option_cases,
    "line": cases.line_cases,
    "sweep": cases.sweep_cases,
    "attributes": cases.attribute_cases,
    "prompt": sweep_modes.prompt_cases,
    "log": sweep_modes.log_cases,
    "list": sweep_modes.list_cases,
    "masks": sweep_modes.mask_cases,
    "break": run_ends.break_cases,
    "deletions_refused": refusals.delete_cases,
    "searches_failed": refusals.search_cases,
    "changed_meanwhile": refusals.change_cases,
    "local_time": local_time.zone_cases,
    "names": names.name_cases,
    "own_output": own_output.own_output_cases,
    "command_line_refused": command_line.refusal_cases,
}
