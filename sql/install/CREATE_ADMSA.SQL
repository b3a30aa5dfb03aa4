/* 外掛程式 */
CREATE TABLE [dbo].[ADMSA] (
	[SA001] [varchar](20) NOT NULL,
	[SA002] [varchar](3) NULL,
	[SA003] [varchar](1) NULL,
	[SA004] [varchar](100) NULL,
	[SA005] [varchar](255) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_ADMSA] PRIMARY KEY CLUSTERED ([SA001]) ON [PRIMARY]
) ON [PRIMARY]
GO
