CREATE TABLE [dbo].[INVMA] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MA001] [char](1) NOT NULL,
	[MA002] [varchar](6) NOT NULL,
	[MA003] [nvarchar](30) NULL,
	[MA004] [varchar](20) NULL,
	[MA005] [varchar](20) NULL,
	CONSTRAINT [PK_INVMA] PRIMARY KEY CLUSTERED ([MA001], [MA002]) ON [PRIMARY]
) ON [PRIMARY]
GO
