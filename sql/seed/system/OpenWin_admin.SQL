/* 開窗與檢查: 系統、客戶、廠商、部門、員工 (程式代號、使用者維護) */
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('ADMMA','V01','V','系統檢查','檢查:系統代號',
'SELECT MA001,MA002 FROM ##ADMMA'+CHAR(13)+'/*WHERE*/ ',
'WHERE MA001=:MA001',
'MA001,系統代號'+CHAR(13)+'MA002,系統名稱',
'',
'',
'MA002','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('ADMMA','W01','W','系統','開窗:系統代號',
'SELECT MA001,MA002 FROM ##ADMMA'+CHAR(13)+'/*WHERE*/ WHERE 1=1 ',
'',
'MA001,系統代號,10,字串'+CHAR(13)+'MA002,系統名稱,20,字串',
'',
'MA001;系統代號;MA001;MA001'+CHAR(13)+'MA002;系統名稱;MA002;MA002',
'MA001,MA002','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('COPMA','V01','V','客戶檢查','檢查:客戶代號',
'SELECT MA001,MA002 FROM $$COPMA'+CHAR(13)+'/*WHERE*/ ',
'WHERE MA001=:MA001',
'MA001,客戶代號'+CHAR(13)+'MA002,客戶簡稱',
'',
'',
'MA002','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('COPMA','W01','W','客戶','開窗:客戶代號',
'SELECT MA001,MA002 FROM $$COPMA'+CHAR(13)+'/*WHERE*/ WHERE 1=1 ',
'',
'MA001,客戶代號,10,字串'+CHAR(13)+'MA002,客戶簡稱,20,字串',
'',
'MA001;客戶代號;MA001;MA001'+CHAR(13)+'MA002;客戶簡稱;MA002;MA002',
'MA001,MA002','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('PURMA','V01','V','廠商檢查','檢查:廠商代號',
'SELECT MA001,MA002 FROM $$PURMA'+CHAR(13)+'/*WHERE*/ ',
'WHERE MA001=:MA001',
'MA001,廠商代號'+CHAR(13)+'MA002,廠商簡稱',
'',
'',
'MA002','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('PURMA','W01','W','廠商','開窗:廠商代號',
'SELECT MA001,MA002 FROM $$PURMA'+CHAR(13)+'/*WHERE*/ WHERE 1=1 ',
'',
'MA001,廠商代號,10,字串'+CHAR(13)+'MA002,廠商簡稱,20,字串',
'',
'MA001;廠商代號;MA001;MA001'+CHAR(13)+'MA002;廠商簡稱;MA002;MA002',
'MA001,MA002','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('CMSME','V01','V','部門檢查','檢查:部門代號',
'SELECT ME001,ME002 FROM $$CMSME'+CHAR(13)+'/*WHERE*/ ',
'WHERE ME001=:ME001',
'ME001,部門代號'+CHAR(13)+'ME002,部門名稱',
'',
'',
'ME002','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('CMSME','W01','W','部門','開窗:部門代號',
'SELECT ME001,ME002 FROM $$CMSME'+CHAR(13)+'/*WHERE*/ WHERE 1=1 ',
'',
'ME001,部門代號,10,字串'+CHAR(13)+'ME002,部門名稱,20,字串',
'',
'ME001;部門代號;ME001;ME001'+CHAR(13)+'ME002;部門名稱;ME002;ME002',
'ME001,ME002','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('CMSMV','V01','V','員工檢查','檢查:員工代號',
'SELECT MV001,MV002 FROM $$CMSMV'+CHAR(13)+'/*WHERE*/ ',
'WHERE MV001=:MV001',
'MV001,員工代號'+CHAR(13)+'MV002,員工姓名',
'',
'',
'MV002','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('CMSMV','W01','W','員工','開窗:員工代號',
'SELECT MV001,MV002 FROM $$CMSMV'+CHAR(13)+'/*WHERE*/ WHERE 1=1 ',
'',
'MV001,員工代號,10,字串'+CHAR(13)+'MV002,員工姓名,20,字串',
'',
'MV001;員工代號;MV001;MV001'+CHAR(13)+'MV002;員工姓名;MV002;MV002',
'MV001,MV002','PKG',1)
GO
