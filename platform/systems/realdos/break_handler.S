# The handler of interrupt 23h, which DOS calls when it notices Ctrl-C or
# Ctrl-Break during one of its own services (with BREAK ON, or at character
# input and output). It only marks the break and returns with IRET, so DOS
# carries on with the service; the program acts on the mark at its own
# points, as on a break it finds itself. It runs on DOS's stack with any DS,
# so it reaches the mark through CS. DOS puts the handler it had back when
# the program ends.

  .code16
  .section .text.break_handler, "ax"
  .globl BreakHandler
BreakHandler:
  movb $1, %cs:BreakSignalled
  iretw

  .section .bss.break_handler, "aw", @nobits
  .globl BreakSignalled
BreakSignalled:
  .byte 0
