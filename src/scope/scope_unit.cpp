// placeholder of the scope library
