"""Files the tests generate once per build folder and then share, made safely
whatever the number of test processes that ask for them at the same moment.

Each process that finds the set missing makes a whole set of its own in a
temporary folder and renames that folder into place. A rename onto a folder
that exists fails, so the first complete set to arrive stays and the others
are thrown away: no process ever sees one process's key next to another's
certificate, and a set in place is always whole.

The set's folder is named by a digest of the code that makes it, so changing
that code (another host name in a certificate, say) makes a new set instead
of reusing one made the old way.
"""

import errno
import hashlib
import inspect
import os
import shutil
import tempfile
from pathlib import Path


def made_once(parent, make):
    """The folder under `parent` holding what `make(folder)` writes into the
    folder it is given, made by the first process that asks for it."""
    recipe = hashlib.sha256(inspect.getsource(make).encode()).hexdigest()[:12]
    folder = Path(parent) / f"set-{recipe}"
    if folder.is_dir():
        return folder
    folder.parent.mkdir(parents=True, exist_ok=True)
    work = Path(tempfile.mkdtemp(prefix=f".{folder.name}.", dir=folder.parent))
    try:
        make(work)
        work.chmod(0o755)  # readable by the ordinary user the tests run as
        try:
            os.rename(work, folder)
        except OSError as error:
            if error.errno not in (errno.EEXIST, errno.ENOTEMPTY):
                raise
            # Another process's set arrived first: that one is the set.
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return folder
