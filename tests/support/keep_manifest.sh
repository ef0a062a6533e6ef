# Sourced by the tests that install from the build tree B into WORK: cmake --install and
# CPack's install step rewrite B's install_manifest.txt, which make uninstall reads, so the
# list of a real install is kept here and put back at exit, when WORK goes too.
MANIFEST="$B/install_manifest.txt"
had_manifest=0
if [ -f "$MANIFEST" ]; then cp "$MANIFEST" "$WORK/manifest.saved" && had_manifest=1; fi
put_back() {
  if [ "$had_manifest" = 1 ]; then cp "$WORK/manifest.saved" "$MANIFEST"; else rm -f "$MANIFEST"; fi
  rm -rf "$WORK"
}
trap put_back EXIT
