#!/bin/sh
# Makes 32-bit Linux programs (Wine's loader and server) runnable: natively where the
# kernel can, otherwise through qemu-user registered with binfmt_misc.
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf '.globl _start\n_start: movl $1,%%eax\n xorl %%ebx,%%ebx\n int $0x80\n' > "$probe/p.s"
as --32 "$probe/p.s" -o "$probe/p.o" && ld -m elf_i386 "$probe/p.o" -o "$probe/p" || exit 0
"$probe/p" 2>/dev/null && exit 0

[ -f /proc/sys/fs/binfmt_misc/register ] || mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
if [ ! -f /proc/sys/fs/binfmt_misc/qemu-i386 ]; then
  printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:POCF' \
    > /proc/sys/fs/binfmt_misc/register
fi
if "$probe/p" 2>/dev/null; then
  echo "setup: 32-bit programs run through qemu-user on this machine"
else
  echo "setup: this machine cannot run 32-bit programs; win32 tests will be skipped" >&2
fi
