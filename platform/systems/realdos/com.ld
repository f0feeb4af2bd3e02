/* The layout of a .COM program: one segment, the image loaded at 100h
   behind the program segment prefix, then .bss, then the stack, which DOS
   starts at the top of the segment and which grows down towards .bss.

   The image may not pass kImageBudget, and .bss with the stack reserve
   must end below the top of the segment: an offset past 64 KiB would not
   fail, it would wrap around onto the prefix and the code. */
OUTPUT_FORMAT(binary)
ENTRY(_start)

kImageBudget = 0x8000;     /* 32 KiB of code and data */
kStackReserve = 0x4000;    /* 16 KiB of stack at the least */

SECTIONS
{
  . = 0x100;
  .text : {
    KEEP(*(.text.start))
    *(.text .text.*)
  }
  .rodata : {
    *(.rodata .rodata.*)
  }
  .init_array : {
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
  }
  .data : {
    *(.data .data.*)
  }
  __image_end = .;
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    __bss_end = .;
  }
  __stack_floor = __bss_end + kStackReserve;

  /DISCARD/ : {
    *(.comment)
    *(.note .note.*)
    *(.eh_frame .eh_frame_hdr)
    *(.fini_array .fini_array.*)
  }
}

ASSERT(__image_end - 0x100 <= kImageBudget, "the image of the .COM program is over its budget")
ASSERT(__stack_floor <= 0xFFF0, "code, data and the stack reserve do not fit one 64 KiB segment")
