#include "lang/default_texts.h"

namespace varnisto::default_texts {

void add_modbus(std::vector<std::string>& t) {
    t[1700] = "Set Modbus Access";
    t[1701] = "Set Modbus Access";
    t[1702] = "OK";
    t[1703] = "Cancel";
    t[1704] = "Delete Row";
    t[1705] = "Insert Row";
    t[1706] = "Copy Row";
    t[1707] = "Paste Row";
    t[1708] = "Modbus Read";
    t[1709] = "Modbus Write";
    t[1710] = std::string("N");  // a one-character literal trips a false -Wrestrict of g++ 12 at -O3
    t[1711] = "Enable";
    t[1712] = "Slave ID";
    t[1713] = "Type";
    t[1714] = "Address";
    t[1715] = "NPoint";
    t[1716] = "Poll Time";
    t[1717] = "Max Error";
    t[1718] = "Position";
    t[1719] = "Start Bit";
    t[1720] = "Swap";
    t[1721] = "Mnemonic";
    t[1722] = std::string("N");
    t[1723] = "Enable";
    t[1724] = "Slave ID";
    t[1725] = "Type";
    t[1726] = "Address";
    t[1727] = "NPoint";
    t[1728] = "Poll Time";
    t[1729] = "On Change";
    t[1730] = "On CMD";
    t[1731] = "Max Error";
    t[1732] = "Position";
    t[1733] = "Start Bit";
    t[1734] = "Swap";
    t[1735] = "Mnemonic";
    t[1736] = "Error row ";
    t[1737] = "!! [Modbus Read] Slave ID must be between 1 and 247";
    t[1738] =
        "!! [Modbus Read] Type must be Coil Status or Input Status or Holding Register or Input Register";
    t[1739] = "!! [Modbus Read] Address must be between 0 and 65535";
    t[1740] = "!! [Modbus Read] NPoint must be between 1 and ";
    t[1741] = "!! [Modbus Read] Poll Time must be between 1 and 100000000";
    t[1742] = "!! [Modbus Read] Max Error must be between 0 and 100000000";
    t[1743] = "!! [Modbus Read] Position must be between 0 and ";
    t[1744] = "!! [Modbus Read] Bit must be between 0 and 7";
    t[1745] = "!! [Modbus Read] Too many bytes to save starting from the Position indicate";
    t[1746] = "!! [Modbus Write] Slave ID must be between 1 and 247";
    t[1747] = "!! [Modbus Write] Type must be Coil Status or Holding Register";
    t[1748] = "!! [Modbus Write] Address must be between 0 and 65535";
    t[1749] = "!! [Modbus Write] NPoint must be between 1 and ";
    t[1750] = "!! [Modbus Write] Poll Time must be between 0 and 100000000";
    t[1751] = "!! [Modbus Write] Max Error must be between 0 and 100000000";
    t[1752] = "!! [Modbus Write] Position must be between 0 and ";
    t[1753] = "!! [Modbus Write] Bit must be between 0 and 7";
    t[1754] = "!! [Modbus Write] Too many bytes to read starting from the Position indicate";
    t[1755] = "Are you sure to delete the Row number ";
    // Shown once on opening when a table of the file is longer than the grid; the table
    // names (1708, 1709) follow.
    t[1756] =
        "The file holds more than 512 rules in a table: only the first 512 are loaded, and OK saves only "
        "those. Table: ";
    // Asked before Cancel, Escape or the close box drop changes; OK refusing an empty row
    // above rules in use (the tab's name and " - " go before it).
    t[1760] = "Do you want to exit without saving changes?";
    t[1761] = "Error Row %d!! The row is empty, so the rows below it would be lost: fill it in or delete it";
    // Two enabled read requests storing into the same bits: found by the data map at OK and by check.
    t[1757] =
        "Warning! [Modbus Read] Rows %d and %d store into the same bytes %d to %d of the read data area: "
        "they overwrite each other";
    t[1758] =
        "Warning! [Modbus Read] Rows %d and %d store into the same byte %d of the read data area: they "
        "overwrite each other";
    t[1759] = "Save anyway?";
    t[1762] = "Warning! [Modbus Read] ... and %d more pairs of rows that store into the same bytes";
    // How a screen reader names a table row.
    t[1763] = std::string("Row %d");
    // Repeat for slaves (Set Access and DALI access rules).
    t[1770] = "Repeat for slaves...";
    t[1771] = "Copies";
    t[1772] = "Slave ID step";
    t[1773] = "Channel Number step";
    t[1774] = "Position step";
    t[1775] = "Error! %d copies need %d empty rows: the table has %d";
    t[1776] = "Error! The copies would reach byte %d: the data area ends at byte %d";
    t[1777] = "Error! Row %d: its slave and its Position must be numbers to be repeated";
    t[1778] = "Error! Select the rows in use to repeat";
    // Line timing (Set Access's status line, OK and check); "%s" takes a figure or a name.
    t[1780] = "Read pass %s s at %s, line load %s %";
    t[1781] = "; %s requests slower than their Poll Time";
    t[1782] = "; %s requests longer than the TimeOut";
    t[1783] =
        "Warning! [Line timing] [%s] Row %s: the transaction takes %s ms, longer than the Modbus TimeOut of "
        "%s ms: "
        "it can never succeed";
    t[1784] =
        "Warning! [Line timing] [Modbus Read] Row %s: the Poll Time of %s ms cannot be kept on this line, it "
        "gets "
        "about %s ms";
    t[1785] = "Warning! [Line timing] The Modbus line is loaded %s %: it cannot keep the Poll Times";
    t[1786] = "Warning! [Line timing] The Modbus line is loaded %s %: little room is left for retries";
    t[1787] =
        "[Line timing] Parity NONE with 1 stop bit gives 10-bit characters, outside the Modbus serial line's "
        "rule of 11 bits (many slaves accept it)";
    t[1788] =
        "Warning! [Line timing] [DALI] Access rule %s: the Time Send of %s ms cannot be kept on the bus, it "
        "gets "
        "about %s ms";
    t[1789] = "Warning! [Line timing] The DALI bus is loaded %s %: its rules cannot keep their Time Send";
    t[1790] = "Warning! [Line timing] ... and %s more of the same";
    // The report's section of line timing.
    t[1791] = "Line timing";
    t[1792] = "Worst case, one dead slave: slave %s, read pass %s s, line load %s %";
    t[1793] = "DALI bus: %s access rules, pass %s s, bus load %s %; %s rules slower than their Time Send";
    t[1794] = "Assumptions of the estimate:";
    // The line test window of Set Access.
    t[1764] = "Test on the line...";
    t[1765] = "Test on the line";
    t[1766] = "Port";
    t[1767] = "Start";
    t[1768] = "Send writes...";
    t[1769] = "Stop";
    t[1779] = "Function";
    t[1795] = "Result";
    t[1796] = "Values";
    t[1797] = "Response (ms)";
    t[1798] = "Answered";
    t[1799] = "Time-out";
    t[1850] = "CRC error";
    t[1851] = "Exception %s: %s";
    t[1852] = "Exception %s";
    t[1853] = "Error: %s";
    t[1854] = "Not sent: %s";
    t[1855] = "illegal function";
    t[1856] = "illegal data address";
    t[1857] = "illegal data value";
    t[1858] = "slave device failure";
    t[1859] = "acknowledge";
    t[1860] = "slave device busy";
    t[1861] = "negative acknowledge";
    t[1862] = "memory parity error";
    t[1863] = "gateway path unavailable";
    t[1864] = "gateway target device failed to respond";
    t[1865] = "%s: slaves that answered: %s; rows that failed: %s";
    t[1866] = "none";
    t[1867] = "Stopped. %s";
    t[1868] = "Sent %s of %s requests...";
    t[1869] = "Stopping...";
    t[1870] =
        "Writes to send: %s, to slave IDs %s, on %s. Writes move real plant: each sends the value 0 to every "
        "point of its row. Send them?";
    t[1871] = "The port %s does not exist";
    t[1872] =
        "The port %s cannot be opened: permission denied (on Linux the user must be in the group dialout)";
    t[1873] = "The port %s is in use by another program";
    t[1874] = "%s is not a serial port";
    t[1875] = "The port %s does not take these settings: %s";
    t[1876] = "The port %s cannot be opened: %s";
    t[1877] = "Choose or type the serial port the line is wired to";
    t[1878] = "The read table has no enabled rows in use to send";
    t[1879] = "The write table has no enabled rows in use to send";
    t[1880] = "Results of the line test";
    t[1881] = "Stopped before the answer";
}

}  // namespace varnisto::default_texts
