"""Runs velorin in a tmux pane the way a shell runs a command, and records
what the end-to-end tests look at: `stty -a` of the pane before and after,
the pid, the exit status (128 + n for a signal, as shells report it), the
processor time used, standard error and what is typed after velorin ended.

Usage: python3 launch.py PLAN.json   (written by velorin_tmux.Terminal.start)

Like a job-control shell, the launcher runs velorin in a process group of its
own in the foreground of the terminal, so Ctrl-C and Ctrl-Z reach only
velorin and a stop really stops it; it forwards a hang-up to velorin, as
shells do, and survives the pane being killed to record the result. It
prints one banner line before velorin starts and nothing after, so the pane
must show exactly the banner again once velorin has handed the terminal back.
"""

import json
import os
import resource
import signal
import subprocess
import sys

BANNER = "velorin e2e launcher"

# Signals the launcher keeps away from itself; velorin gets them as usual.
SHIELDED = (signal.SIGINT, signal.SIGQUIT, signal.SIGTSTP, signal.SIGTTOU, signal.SIGTTIN)


def record(directory, name, text):
    """Writes a result file in one step, so the tests never read half a file."""
    path = os.path.join(directory, name)
    with open(path + ".tmp", "w", encoding="utf-8") as out:
        out.write(text)
    os.replace(path + ".tmp", path)


def stty():
    result = subprocess.run(["stty", "-a"], stdin=0, capture_output=True, text=True, check=False)
    return result.stdout if result.returncode == 0 else None


def take_foreground(group):
    """Puts the process group in the terminal's foreground (SIGTTOU is ignored
    by the caller); both parent and child do it, so neither waits for the
    other."""
    try:
        os.setpgid(group, group)
    except OSError:
        pass  # the child has exec'ed already and set it itself
    try:
        os.tcsetpgrp(0, group)
    except OSError:
        pass


def start_child(plan):
    pid = os.fork()
    if pid != 0:
        take_foreground(pid)
        return pid
    try:
        take_foreground(os.getpid())
        # What a shell gives a command: default signal actions (Python ignores
        # SIGPIPE), no core files left behind by the crash tests.
        for number in SHIELDED + (signal.SIGHUP, signal.SIGPIPE, signal.SIGXFSZ):
            signal.signal(number, signal.SIG_DFL)
        for name in plan["ignore_signals"]:
            signal.signal(getattr(signal, name), signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
        if plan["stdin"] is not None:
            os.dup2(os.open(plan["stdin"], os.O_RDONLY), 0)
        if plan["stdout"] is not None:
            os.dup2(os.open(plan["stdout"], os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600), 1)
        os.dup2(os.open(plan["stderr"], os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600), 2)
        env = dict(os.environ)
        for name in plan["unset"]:
            env.pop(name, None)
        env.update(plan["set"])
        os.chdir(plan["dir"])
        os.execve(plan["argv"][0], plan["argv"], env)
    finally:
        os._exit(127)


def main():
    with open(sys.argv[1], encoding="utf-8") as source:
        plan = json.load(source)
    directory = plan["dir"]
    for number in SHIELDED + (signal.SIGHUP,):
        signal.signal(number, signal.SIG_IGN)
    # Never outlive the test by long, whatever happens to it.
    signal.alarm(300)

    record(directory, "stty-before", stty() or "")
    sys.stdout.write(BANNER + "\n")
    sys.stdout.flush()

    pid = start_child(plan)

    def forward_hang_up(number, frame):
        try:
            os.killpg(pid, signal.SIGHUP)
        except OSError:
            pass

    signal.signal(signal.SIGHUP, forward_hang_up)
    record(directory, "pid", str(pid))
    stops = 0
    while True:
        _, status, usage = os.wait4(pid, os.WUNTRACED)
        if not os.WIFSTOPPED(status):
            break
        # Stopped by its own Ctrl-Z: how it left the terminal while away.
        stops += 1
        record(directory, f"stty-stopped-{stops}", stty() or "")

    code = 128 + os.WTERMSIG(status) if os.WIFSIGNALED(status) else os.WEXITSTATUS(status)
    signal.signal(signal.SIGHUP, signal.SIG_IGN)
    try:
        os.tcsetpgrp(0, os.getpgrp())
    except OSError:
        pass  # the terminal has gone
    after = stty()
    if after is not None:
        record(directory, "stty-after", after)
    cpu = usage.ru_utime + usage.ru_stime
    record(directory, "result", json.dumps({"status": code, "cpu": cpu}))

    # Keep the pane open, so the tests can read the screen velorin left, and
    # record what is read from now on, as a shell would read it.
    typed = b""
    try:
        while True:
            chunk = os.read(0, 1024)
            if not chunk:
                break
            typed += chunk
            record(directory, "input-after", typed.decode("utf-8", errors="replace"))
    except OSError:
        pass


if __name__ == "__main__":
    main()
