# The resident part of KEYS.COM: hooks of interrupts 21h and 16h that put
# the deferred keys into the keyboard buffer at a chosen point of the next
# program's run, counted in its own calls, so that the point is the same on
# every run. Each hook acts once, when armed by keys.cpp. The hooks run on
# the caller's stack with the caller's DS, so they reach their data through
# CS and keep every register but what the service itself returns.

  .code16
  .section .text.resident, "ax"

# After the n-th deletion (function 41h) has returned to the caller's view.
Int21Hook:
  cmpb $0x41, %ah
  je 1f
  ljmp *%cs:OldInt21
1:
  pushf
  lcall *%cs:OldInt21
  pushf
  cmpb $0x21, %cs:Armed
  jne 2f
  call CountCall
2:
  popf
  lret $2           # with the flags the service returned

# Before the n-th key read (function 00h or 10h) reaches the BIOS.
Int16Hook:
  cmpb $0x00, %ah
  je 1f
  cmpb $0x10, %ah
  je 1f
  ljmp *%cs:OldInt16
1:
  cmpb $0x16, %cs:Armed
  jne 2f
  call CountCall
2:
  ljmp *%cs:OldInt16

# Counts one call of the armed kind; at the last one, disarms and stuffs.
CountCall:
  decw %cs:Countdown
  jnz 1f
  movb $0, %cs:Armed
  call StuffDeferred
1:
  ret

# Each deferred entry is a kind (0 key, 1 break flag, 2 interrupt 23h) and
# a key word.
StuffDeferred:
  pushw %ax
  pushw %cx
  pushw %si
  pushw %ds
  pushw %cs
  popw %ds
  movw $Deferred, %si
  movw DeferredCount, %cx
3:
  jcxz 7f
  pushw %cx
  movw (%si), %ax
  cmpw $1, %ax
  je 4f
  cmpw $2, %ax
  je 5f
  movw 2(%si), %cx
  movb $0x05, %ah
  int $0x16
  jmp 6f
4:
  pushw %ds
  pushw $0x40
  popw %ds
  orb $0x80, 0x71
  popw %ds
  jmp 6f
5:
  int $0x23
6:
  popw %cx
  addw $4, %si
  decw %cx
  jmp 3b
7:
  popw %ds
  popw %si
  popw %cx
  popw %ax
  ret

# Hooks both interrupts and stays resident with the image and its data;
# does not return.
  .globl GoResident
GoResident:
  movw $0x3521, %ax
  int $0x21
  movw %bx, OldInt21
  movw %es, OldInt21 + 2
  movw $0x3516, %ax
  int $0x21
  movw %bx, OldInt16
  movw %es, OldInt16 + 2
  pushw %ds
  popw %es
  movw $0x2521, %ax
  movw $Int21Hook, %dx
  int $0x21
  movw $0x2516, %ax
  movw $Int16Hook, %dx
  int $0x21
  movw $__bss_end + 15, %dx
  shrw $4, %dx
  movw $0x3100, %ax
  int $0x21

  .section .bss.resident, "aw", @nobits
OldInt21:
  .long 0
OldInt16:
  .long 0
  .globl Armed, Countdown, Deferred, DeferredCount
Armed:              # the interrupt whose calls are counted (21h, 16h), or 0
  .byte 0
Countdown:
  .word 0
DeferredCount:
  .word 0
Deferred:
  .fill 16 * 4
