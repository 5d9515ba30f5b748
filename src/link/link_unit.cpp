// placeholder of the link library
