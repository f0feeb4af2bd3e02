# The entry of a .COM program: DOS has loaded the image at offset 100h of
# one segment, set CS = DS = ES = SS to it and SP to the top of the memory
# it gave the program (FFFEh when a whole 64 KiB segment was free).
#
# Before any 32-bit instruction runs, the processor is checked: the compiled
# code needs a 386 (32-bit registers in real mode), so on anything less the
# program refuses, before it has looked at a file; so it does on DOS 1. It
# holds no floating-point instruction and runs without a coprocessor. Then
# the stack must lie above the program's data with the room the linker
# script reserves; the upper half of ESP is cleared (the compiled code
# addresses the stack through ESP), .bss zeroed and the constructors of
# .init_array called. The compiled routines end with a 32-bit return, so
# they are called with calll.

#include "platform/exit_codes.h"

  .code16
  .section .text.start, "ax"
  .globl _start
_start:
  cld
  # 8086 and 80186: flag bits 12-15 cannot be cleared.
  pushf
  popw %ax
  movw %ax, %cx
  andw $0x0FFF, %ax
  pushw %ax
  popf
  pushf
  popw %ax
  andw $0xF000, %ax
  cmpw $0xF000, %ax
  je no_386
  # 80286 in real mode: flag bits 12-14 cannot be set.
  movw %cx, %ax
  orw $0x7000, %ax
  pushw %ax
  popf
  pushf
  popw %ax
  pushw %cx
  popf
  testw $0x7000, %ax
  jz no_386

  # DOS 2.0 or later: the program works through handles and the search of
  # functions 4Eh and 4Fh. DOS 1 answers function 30h with AL = 0.
  movb $0x30, %ah
  int $0x21
  cmpb $2, %al
  jb no_dos2

  # The stack DOS gave must clear the program's data by the reserve.
  cmpw $__stack_floor, %sp
  jb no_memory

  movzwl %sp, %esp
  movw $__bss_start, %di
  movw $__bss_end, %cx
  subw %di, %cx
  xorb %al, %al
  rep stosb

  movl $__init_array_start, %ebx
1:
  cmpl $__init_array_end, %ebx
  jae 2f
  calll *(%ebx)
  addl $4, %ebx
  jmp 1b
2:
  calll DosMain
  # DosMain ends the program itself; should it return, end with code 0.
  movw $(0x4C00 + kExitDone), %ax
  int $0x21

no_dos2:
  movw $message_dos2, %dx
  movb $0x09, %ah
  int $0x21
  int $0x20           # DOS 1 has no exit code: function 4Ch came with DOS 2
no_386:
  movw $message_386, %dx
  jmp refuse
no_memory:
  movw $message_memory, %dx
refuse:
  movb $0x09, %ah
  int $0x21
  movw $(0x4C00 + kExitMachineUnfit), %ax  # this machine cannot run the program
  int $0x21

  .section .rodata.start, "a"
message_386:
  .ascii "agecut needs a 386 or later processor.\r\n$"
message_dos2:
  .ascii "agecut needs DOS 2.0 or later.\r\n$"
message_memory:
  .ascii "agecut needs more free memory.\r\n$"
