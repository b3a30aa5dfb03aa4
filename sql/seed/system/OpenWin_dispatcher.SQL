/* 開窗與檢查: 公司別、使用者、程式 (定時工作建立、派班) */
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('DSCMB','V01','V','公司別檢查','檢查:公司代號',
'SELECT MB001,MB002 FROM ##DSCMB'+CHAR(13)+'/*WHERE*/ ',
'WHERE MB001=:MB001',
'MB001,公司代號'+CHAR(13)+'MB002,公司名稱',
'',
'',
'MB002','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('SYSUser','V01','V','使用者檢查','檢查:使用者代號',
'SELECT UserID,UserName FROM ##SYSUser'+CHAR(13)+'/*WHERE*/ ',
'WHERE UserID=:UserID',
'UserID,使用者代號'+CHAR(13)+'UserName,姓名',
'',
'',
'UserName','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('ADMMB','V01','V','程式檢查','檢查:程式代號',
'SELECT MB001,MB002 FROM ##ADMMB'+CHAR(13)+'/*WHERE*/ ',
'WHERE MB001=:MB001',
'MB001,程式代號'+CHAR(13)+'MB002,程式名稱',
'',
'',
'MB002','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('ADMMB','W01','W','程式','開窗:程式代號',
'SELECT MB001,MB002 FROM ##ADMMB'+CHAR(13)+'/*WHERE*/ WHERE 1=1 ',
'',
'MB001,程式代號,20,字串'+CHAR(13)+'MB002,程式名稱,40,字串',
'',
'MB001;程式代號;MB001;MB001'+CHAR(13)+'MB002;程式名稱;MB002;MB002',
'MB001,MB002','PKG',1)
GO
