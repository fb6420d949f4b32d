# Writes the page's service worker (web/sw.js.in) with the list of the page's files and a
# cache name from their contents, so that every build that changes a file replaces the cache.
#   cmake -DTEMPLATE=web/sw.js.in -DOUTPUT=build/web/sw.js -DDIR=build/web -DFILES=a,b -P service_worker.cmake
string(REPLACE "," ";" FILES "${FILES}")
set(hashes "")
foreach(file IN LISTS FILES)
  file(SHA256 ${DIR}/${file} hash)
  string(APPEND hashes "${file} ${hash}\n")
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING ${version} 0 16 NOVA_PAGE_VERSION)
set(NOVA_PAGE_FILES "'./'")
foreach(file IN LISTS FILES)
  string(APPEND NOVA_PAGE_FILES ", '${file}'")
endforeach()
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
