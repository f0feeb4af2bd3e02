# The entry of AGECUT.EXE. OS/2 has loaded every object at its address,
# applied the fixups, zero-filled what the pages leave out and started
# thread 1 with ESP at the top of the stack object. The constructors of
# .init_array are called, then Os2Main, which ends the process itself.

  .code32
  .section .text.start, "ax"
  .globl _start
_start:
  cld
  movl $__init_array_start, %ebx
1:
  cmpl $__init_array_end, %ebx
  jae 2f
  call *(%ebx)
  addl $4, %ebx
  jmp 1b
2:
  call Os2Main
  # Os2Main ends the process; should it return, end with code 0.
  pushl $0
  pushl $1
  call DOSCALLS.234

  .section .note.GNU-stack, "", @progbits
