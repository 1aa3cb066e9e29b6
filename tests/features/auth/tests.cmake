# orvo_add_test(<name> <source>...) lines for this folder
