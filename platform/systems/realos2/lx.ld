/* The layout of AGECUT.EXE before it is written as an LX executable: each
   loadable segment below becomes one object of the executable, at the
   address it is linked for.

   Bits of a segment's flags above the ELF ones tell the converter what the
   object is: kObject16 a 16-bit object (its code runs with a 16-bit code
   selector), kAlias16 an object that needs a 16:16 alias (a tiled view for
   the 16-bit services). Every object starts on a 64 KiB boundary, so that
   the low 16 bits of an address are its offset within the object's first
   tile.

   The 16-bit services read and write only the data16 object: the buffers
   handed to them and the stack they run on must not cross a 64 KiB
   boundary, so the object may not pass 64 KiB.

   Slots in .far16 hold 16:16 pointers: each is linked as a 32-bit address
   (of a 16-bit entry of another module, of the 16-bit code or of the data16
   object), and the converter makes it a 16:16 fixup instead. */
ENTRY(_start)

kObject16 = 0x00100000;
kAlias16 = 0x00200000;
kStackSize = 0x20000;      /* 128 KiB for the thread's 32-bit stack */
kStack16Size = 0x4000;     /* 16 KiB for the 16-bit services */

PHDRS
{
  code PT_LOAD FLAGS(5);
  code16 PT_LOAD FLAGS(5 | 0x00100000 | 0x00200000);
  data PT_LOAD FLAGS(6);
  data16 PT_LOAD FLAGS(6 | 0x00200000);
  stack PT_LOAD FLAGS(6);
}

SECTIONS
{
  . = 0x10000;
  .text : {
    KEEP(*(.text.start))
    *(.text .text.*)
    *(.rodata .rodata.*)
  } :code

  . = ALIGN(0x10000);
  .text16 : {
    __text16_start = .;
    KEEP(*(.text16 .text16.*))
  } :code16

  . = ALIGN(0x10000);
  .data : {
    __far16_start = .;
    KEEP(*(.far16))
    __far16_end = .;
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
    *(.data .data.*)
  } :data
  .bss (NOLOAD) : {
    *(.bss .bss.*)
    *(COMMON)
  } :data

  . = ALIGN(0x10000);
  .data16 : {
    __data16_start = .;
    *(.data16 .data16.*)
  } :data16
  .bss16 (NOLOAD) : {
    *(.bss16 .bss16.*)
    . = ALIGN(16);
    __stack16_bottom = .;
    . += kStack16Size;
    __stack16_top = .;
  } :data16
  __data16_end = .;

  . = ALIGN(0x10000);
  .stack (NOLOAD) : {
    __stack_bottom = .;
    . += kStackSize;
    __stack_top = .;
  } :stack

  /DISCARD/ : {
    *(.comment)
    *(.note .note.*)
    *(.eh_frame .eh_frame_hdr)
    *(.fini_array .fini_array.*)
  }
}

ASSERT(__data16_end - __data16_start <= 0x10000, "the data16 object passes 64 KiB")
ASSERT(Enter16 == __text16_start, "the 16-bit code must start with Enter16")
ASSERT(SIZEOF(.text16) <= 0x10000, "the 16-bit code passes 64 KiB")
