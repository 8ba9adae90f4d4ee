#!/usr/bin/env bash
# Installs the build under a scratch prefix (cmake --install) and builds the Debian package
# (cpack -G DEB), unpacks it into a scratch root and runs what it installed: quorvale --version,
# man -l on its manual page, the completions in their places, dependencies computed from the
# binary (the sound library only recommended). Skipped only when a tool cannot be had.
# Usage: package_deb.sh path/to/quorvale (in its build folder)
set -u
bin=${1:?usage: package_deb.sh path/to/quorvale}
build=$(cd "$(dirname "$bin")" && pwd)
for tool in cmake cpack dpkg-deb dpkg-shlibdeps man; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done
[[ -f "$build/CPackConfig.cmake" ]] || { echo "FAIL: no CPackConfig.cmake in $build"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
version=$("$bin" --version)

# cmake --install under a prefix.
cmake --install "$build" --prefix "$work/prefix" > "$work/install.log" 2>&1 ||
  fail "cmake --install failed: $(tail -3 "$work/install.log")"
for f in bin/quorvale share/man/man1/quorvale.1.gz share/bash-completion/completions/quorvale \
  share/zsh/vendor-completions/_quorvale; do
  [[ -f "$work/prefix/$f" ]] || fail "cmake --install did not put $f under the prefix"
done
# The Python package, when the build has it (not in the sanitizer build).
python_files=
if ls "$build"/python/quorvale/_quorvale*.so > /dev/null 2>&1; then
  python_files='|lib/python3/dist-packages/quorvale/(__init__\.py|__init__\.pyi|dask\.py|py\.typed|_quorvale\..*\.so)'
  for f in __init__.py __init__.pyi dask.py py.typed; do
    [[ -f "$work/prefix/lib/python3/dist-packages/quorvale/$f" ]] ||
      fail "cmake --install did not put the Python package's $f under the prefix"
  done
fi
extra=$(cd "$work/prefix" && find . -type f | grep -vE "^\./(bin/quorvale|share/man/man1/quorvale\.1\.gz|share/bash-completion/completions/quorvale|share/zsh/vendor-completions/_quorvale$python_files)\$")
[[ -z $extra ]] || fail "cmake --install put more than the program's files: $extra"

# The package.
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/pkg" > "$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(tail -5 "$work/cpack.log")"
deb=$(ls "$work"/pkg/*.deb 2>/dev/null | head -1)
if [[ -z $deb ]]; then
  fail "no package was built"
else
  depends=$(dpkg-deb -f "$deb" Depends)
  for lib in libc6 libncursesw6 libstdc++6; do
    [[ $depends == *"$lib"* ]] || fail "Depends ($depends) lacks $lib"
  done
  [[ $depends != *pulse* ]] || fail "the sound library is a dependency: $depends"
  [[ $(dpkg-deb -f "$deb" Recommends) == *libpulse0* ]] || fail "libpulse0 is not recommended"
  [[ $(dpkg-deb -f "$deb" Package) == quorvale ]] || fail "the package is not named quorvale"

  dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb -x failed"
  installed="$work/root/usr/bin/quorvale"
  [[ -x $installed ]] || fail "the package has no /usr/bin/quorvale"
  [[ $("$installed" --version 2>&1) == "$version" ]] ||
    fail "the installed quorvale --version says '$("$installed" --version 2>&1)', expected '$version'"
  page="$work/root/usr/share/man/man1/quorvale.1.gz"
  MANWIDTH=80 man -l "$page" > "$work/man.txt" 2> "$work/man.err" || fail "man -l failed: $(cat "$work/man.err")"
  grep -q "interactive estimator of 1990 US federal income tax" "$work/man.txt" ||
    fail "the installed manual page does not show its NAME line"
  grep -q "NO_COLOR" "$work/man.txt" || fail "the installed manual page lacks its ENVIRONMENT"
  [[ -f "$work/root/usr/share/bash-completion/completions/quorvale" ]] ||
    fail "the package has no bash completion"
  [[ -f "$work/root/usr/share/zsh/vendor-completions/_quorvale" ]] ||
    fail "the package has no zsh completion"
  if [[ -n $python_files ]]; then
    # The installed module computes a row with the system's Python, from the package's path.
    tax=$(PYTHONPATH="$work/root/usr/lib/python3/dist-packages" /usr/bin/python3 -c \
      'import quorvale; print(quorvale.taxsim({"year": [1990], "mstat": [1], "pwages": [30000]}, idtl=0)["fiitax"][0])' 2>&1)
    [[ $tax == 4387.5 ]] || fail "the installed Python module gave '$tax' for 30,000 of wages, expected 4387.5 (as taxsim)"
    [[ $(dpkg-deb -f "$deb" Recommends) == *python3-pandas* ]] || fail "python3-pandas is not recommended"
  fi
  echo "package: $(basename "$deb"), Depends: $depends"
fi

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "the package installs into a scratch root and runs"
