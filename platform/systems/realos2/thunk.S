# The way from the 32-bit program to the 16-bit services (VIOCALLS,
# KBDCALLS), which are entered at a 16:16 address with their arguments as
# 16-bit words on a 16-bit stack, and left by a 16-bit far return that
# removes the arguments.
#
# Call16 builds that stack in the data16 object (whose 16:16 alias the
# loader gives in the slot Data16Far): from the top down, DS and ES, the
# 32-bit far return into Call16, the argument words in the order they are
# pushed by a 16-bit caller (the first at the highest address), and the
# entry's 16:16 address. It loads SS:ESP with the alias and the 16-bit
# offset, and jumps to Enter16 in the 16-bit code object, which makes the
# far call and comes back with a 32-bit far return. The 32-bit stack pointer
# is kept in Saved32; the 16-bit services call nothing of the program, so
# one place is enough.
#
# uint32_t Call16(uint32_t entry, const uint16_t* words, uint32_t count)
# gives AX as the service left it (its error number, 0 for success).

  .code32
  .section .text.call16, "ax"
  .globl Call16
Call16:
  pushl %ebp
  movl %esp, %ebp
  pushl %ebx
  pushl %esi
  pushl %edi
  movl %esp, Saved32
  movw %ss, Saved32Selector

  movl $__stack16_top, %edi
  xorl %eax, %eax
  movw %ds, %ax
  subl $4, %edi
  movl %eax, (%edi)
  movw %es, %ax
  subl $4, %edi
  movl %eax, (%edi)
  movw %cs, %ax
  subl $4, %edi
  movl %eax, (%edi)
  subl $4, %edi
  movl $back32, (%edi)

  movl 12(%ebp), %esi
  movl 16(%ebp), %ecx
  jecxz 2f
1:
  subl $2, %edi
  movw (%esi), %ax
  movw %ax, (%edi)
  addl $2, %esi
  loop 1b
2:
  subl $4, %edi
  movl 8(%ebp), %eax
  movl %eax, (%edi)

  # The alias of the data16 object: its selector, and the offset, which is
  # the low half of the address since the object starts a 64 KiB tile.
  movw Data16Far+2, %ax
  andl $0xFFFF, %edi
  movw %ax, %ss
  movl %edi, %esp
  ljmpw *Enter16Far

back32:
  popl %es
  popl %ds
  lss Saved32, %esp
  movzwl %ax, %eax
  popl %edi
  popl %esi
  popl %ebx
  popl %ebp
  ret

  .code16
  .section .text16.enter16, "ax"
  .globl Enter16
Enter16:
  popw %ax
  popw %dx
  pushw %cs
  # Enter16 starts the 16-bit object (lx.ld), so this is back16's offset.
  pushw $(back16 - Enter16)
  pushw %dx
  pushw %ax
  lretw
back16:
  lretl

  .section .far16, "aw"
  .globl Data16Far
Data16Far:
  .long __data16_start
Enter16Far:
  .long Enter16

  .section .bss.call16, "aw", @nobits
  .balign 4
Saved32:
  .long 0
Saved32Selector:
  .word 0

  .section .note.GNU-stack, "", @progbits
