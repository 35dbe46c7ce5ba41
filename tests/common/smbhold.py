#!/usr/bin/python3
"""Holds a file of an SMB share open as a Windows program does (a workbook open in a spreadsheet):
a second client of the server, beside the one under test.

    /usr/bin/python3 smbhold.py SMB_CONF HOST SHARE NAME [deny-write|deny-all]

Prints "held" once the file is open with that share mode, and keeps it open until its standard
input closes. Needs Debian's python3-samba.
"""
import sys

from samba import credentials
from samba.samba3 import libsmb_samba_internal as libsmb
from samba.samba3 import param as s3param

# Access and share modes of the open (MS-SMB2): read data, attributes and the security
# descriptor; sharing with readers only (deny write and delete) or with no one.
READ_ACCESS = 0x00120089
SHARE_READ = 0x1
SHARE_NONE = 0x0
FILE_OPEN = 1


def main():
    conf, host, share, name = sys.argv[1:5]
    mode = sys.argv[5] if len(sys.argv) > 5 else 'deny-write'
    lp = s3param.get_context()
    lp.load(conf)
    creds = credentials.Credentials()
    creds.guess(lp)
    creds.set_username('guest')
    creds.set_password('')
    conn = libsmb.Conn(host, share, lp, creds)
    fnum = conn.create(name, DesiredAccess=READ_ACCESS, CreateDisposition=FILE_OPEN,
                       ShareAccess=SHARE_NONE if mode == 'deny-all' else SHARE_READ)
    print('held', flush=True)
    sys.stdin.read()
    conn.close(fnum)


if __name__ == '__main__':
    main()
