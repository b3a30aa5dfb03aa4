/* 資料表說明 */
CREATE TABLE [dbo].[DRVSA] (
	[SA001] [varchar](30) NOT NULL,
	[SA002] [varchar](60) NULL,
	[SA003] [varchar](1) NULL,
	[SA004] [varchar](255) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_DRVSA] PRIMARY KEY CLUSTERED ([SA001]) ON [PRIMARY]
) ON [PRIMARY]
GO
