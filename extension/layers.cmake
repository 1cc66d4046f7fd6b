# The extension's layer order, bottom to top: a folder may include and link only
# folders listed before it (and itself). core holds what every folder shares; the
# features follow; then the toolbar with the bands, the hub, and last the module, which
# alone knows every class. Folders still to come are listed in their place already.
# The build adds the folders in this order, and the test extension_layers
# (check_layers.cmake) fails on an include or a link that runs up it.
set(TAVISKO_EXTENSION_LAYERS
  core
  resources
  settings
  dbclient
  forms
  pagetools
  wizard
  sidepanel
  options
  update
  toolbar
  hub
  module
)
