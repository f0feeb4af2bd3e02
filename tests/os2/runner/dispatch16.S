# Where the 16-bit entries arrive. Each entry's stub (screen.cpp writes
# them) pushes its number and far-calls Dispatch16 with a 32-bit far call,
# still on the program's 16-bit stack: there lie the 32-bit return, the
# entry's number, the caller's 16:16 return and the caller's arguments.
# Dispatch16 moves to the runner's own flat stack, hands the 16-bit stack's
# selector and offset to Service16, and returns to the stub with AX as the
# result; the stub removes the arguments with its 16-bit far return.

  .text
  .globl Dispatch16
Dispatch16:
  movl %esp, Saved16
  movw %ss, Saved16+4
  movw FlatStackSelector, %ax
  movw %ax, %ss
  movl $DispatchStackTop, %esp
  subl $8, %esp
  movzwl Saved16+4, %eax
  pushl Saved16
  pushl %eax
  call Service16
  lss Saved16, %esp
  lretl

  .bss
  .balign 16
  .globl FlatStackSelector
FlatStackSelector:
  .word 0
  .balign 4
Saved16:
  .long 0
  .word 0
  .balign 16
  .space 262144
DispatchStackTop:

  .section .note.GNU-stack, "", @progbits
