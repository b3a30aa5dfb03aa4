/* 系統保留檔 */
CREATE TABLE [dbo].[DRVSE] (
	[SE001] [varchar](20) NOT NULL,
	[SE002] [varchar](60) NULL,
	[SE003] [varchar](255) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_DRVSE] PRIMARY KEY CLUSTERED ([SE001]) ON [PRIMARY]
) ON [PRIMARY]
GO
